#pragma once
// A dark alert dialog: a title, an optional message and a row of text buttons. The error
// dialog and the removal confirmation of the shared dialogs are made of it.

#include "shell/screen_state.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

class AlertDialog : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown by C++")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    // [{"label", "name"}]: the buttons left to right; "name" is the button's objectName.
    Q_PROPERTY(QVariantList buttons READ buttons CONSTANT)

public:
    struct Button {
        QString label;
        QString name;
        // Runs when the button is pressed; the button closes the dialog itself when it should.
        std::function<void(AlertDialog &)> action;
    };

    AlertDialog(const QString &title, const QString &message, std::vector<Button> buttons);

    // Pushes the dialog over the root navigator.
    static Route *show(AlertDialog *dialog);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QVariantList buttons() const;

    Q_INVOKABLE void press(int index);
    void close();

private:
    QString m_title;
    QString m_message;
    std::vector<Button> m_buttons;
};
