#pragma once
// A help dialog: a small header with a close icon over paragraphs of text whose lead words are
// semi-bold. The five help texts of the shared dialogs are built in elements.cpp.

#include "shell/screen_state.h"

#include <QString>
#include <QStringList>
#include <vector>

class HelpDialog : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown by C++")
    Q_PROPERTY(QString header READ header CONSTANT)
    // Each paragraph as rich text: the lead in semi-bold, then the rest.
    Q_PROPERTY(QStringList paragraphs READ paragraphs CONSTANT)

public:
    struct Paragraph {
        QString lead;
        QString text;
    };

    HelpDialog(const QString &header, std::vector<Paragraph> paragraphs);

    static Route *show(HelpDialog *dialog);

    QString header() const { return m_header; }
    QStringList paragraphs() const { return m_paragraphs; }

    Q_INVOKABLE void close();

private:
    QString m_header;
    QStringList m_paragraphs;
};
