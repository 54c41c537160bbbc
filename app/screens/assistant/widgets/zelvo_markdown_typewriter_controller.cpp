/*
 * Turns the owner's calls into signals on a later scheduler step: enqueue and setOverrideMessage
 * post a task that emits lineSent or overrideSent. A QPointer and the disposed flag, checked both
 * at the call and when the task runs, keep anything from going out after destruction or disposal.
 * setTyping mirrors what the bound typewriter reports.
 */
#include "zelvo_markdown_typewriter_controller.h"

#include "core/base/scheduler.h"

#include <QPointer>

ZelvoMarkdownTypewriterController::ZelvoMarkdownTypewriterController(QObject *parent)
    : QObject(parent)
{
}

void ZelvoMarkdownTypewriterController::enqueue(const QString &message, Options options)
{
    if (m_disposed)
        return;
    ZelvoMarkdownLine line{message, options.replace, options.spacingBefore, options.addToHistory};
    QPointer<ZelvoMarkdownTypewriterController> self(this);
    zelvo::scheduler().post([self, line] {
        if (self && !self->m_disposed)
            emit self->lineSent(line);
    });
}

void ZelvoMarkdownTypewriterController::setOverrideMessage(const std::optional<QString> &text)
{
    if (m_disposed)
        return;
    QPointer<ZelvoMarkdownTypewriterController> self(this);
    zelvo::scheduler().post([self, text] {
        if (self && !self->m_disposed)
            emit self->overrideSent(text);
    });
}

void ZelvoMarkdownTypewriterController::dispose()
{
    // Disposal is one-way: later calls, tasks already posted and isTypingChanged all stay silent.
    m_disposed = true;
}

void ZelvoMarkdownTypewriterController::setTyping(bool typing)
{
    if (m_typing == typing)
        return;
    m_typing = typing;
    if (!m_disposed)
        emit isTypingChanged();
}
