#pragma once
// The nickname sheet: asks for a nickname of a new user or device, or takes a random one. It
// does not close itself; the answer action does, through the sheet it is given.

#include "shell/screen_state.h"

#include <QString>
#include <functional>

class NicknameSheet : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown by C++")
    Q_PROPERTY(bool isUser READ isUser CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString prompt READ prompt CONSTANT)

public:
    static constexpr int defaultNameLength = 10;

    // (the sheet, the nickname, whether it names a device)
    using Answer = std::function<void(const ScreenContext &sheet, const QString &nickname, bool isDevice)>;

    NicknameSheet(bool isUser, Answer answer);

    bool isUser() const { return m_isUser; }
    QString title() const;
    QString prompt() const;

    // "Confirm" with the field's text: the answer, or a snack bar when the text is empty.
    Q_INVOKABLE void confirm(const QString &text);
    // "Skip and Use Default Name": the answer with a random name.
    Q_INVOKABLE void skip();
    // Closes the sheet (for the answer action).
    void close();

private:
    bool m_isUser;
    Answer m_answer;
};
