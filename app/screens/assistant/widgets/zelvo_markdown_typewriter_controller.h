#pragma once
// The owner's handle on a typewriter: it queues Markdown lines and sets or clears the temporary
// text. Both go out as broadcast events, delivered after the sending call returns; a typewriter
// that is not bound at that moment misses them.

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <optional>

struct ZelvoMarkdownLine {
    QString message;
    bool replace = false;
    std::optional<double> spacingBefore;
    bool addToHistory = false;
};

class ZelvoMarkdownTypewriterController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owners make their controller in C++")
    Q_PROPERTY(bool isTyping READ isTyping NOTIFY isTypingChanged)

public:
    struct Options {
        bool replace = false;
        std::optional<double> spacingBefore;
        bool addToHistory = false;
    };

    explicit ZelvoMarkdownTypewriterController(QObject *parent = nullptr);

    void enqueue(const QString &message, Options options);
    void enqueue(const QString &message) { enqueue(message, Options{}); }
    // A text starts a temporary message in place of everything; none ends it.
    void setOverrideMessage(const std::optional<QString> &text);
    void dispose();

    bool isTyping() const { return m_typing; }
    bool isDisposed() const { return m_disposed; }

    // For the bound typewriter only.
    void setTyping(bool typing);

signals:
    void isTypingChanged();
    void lineSent(const ZelvoMarkdownLine &line);
    void overrideSent(const std::optional<QString> &text);

private:
    bool m_typing = false;
    bool m_disposed = false;
};
