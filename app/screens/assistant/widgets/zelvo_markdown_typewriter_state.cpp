/*
 * Drives the typewriter view. Lines from the bound controller's signals become blocks, and each
 * block is typed one code point per tick after a jittered delay. Every block's Markdown is
 * rendered, cached by typed length and caret, into ZelvoTextBlocksModel rows. Ordinary lines queue
 * behind the current one, while a history line clears everything and starts typing at once. The
 * caret blinks on its own timer, a limited number of times when idle. The temporary message types
 * separately, and the history list shows on a pull at the top and hides after timers.
 */
#include "zelvo_markdown_typewriter_state.h"

#include <cmath>

namespace {

// One code point every 50 ms, which is 20 per second.
constexpr qint64 kTemporaryStepMs = 50;
// History hides 7 s after it is shown or last scrolled; the scroll back to the current text then
// gets 500 ms before the list goes.
constexpr qint64 kHistoryHideMs = 7000;
constexpr qint64 kHistoryHideEndMs = 500;

// UTF-16 units of the code point at `at`: a surrogate pair is one step.
int codePointUnits(const QString &text, int at)
{
    // An emoji stored as a surrogate pair advances by 2, so typing never shows half of it; a high
    // surrogate at the end counts 1.
    if (at + 1 < text.size() && text.at(at).isHighSurrogate() && text.at(at + 1).isLowSurrogate())
        return 2;
    return 1;
}

void selectionClick()
{
    // A desktop has no haptic selection click.
}

} // namespace

int ZelvoTextBlocksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ZelvoTextBlocksModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == HtmlRole)
        return row.html;
    if (role == GapRole)
        return row.gap;
    if (role == PlainRole) {
        // The text comes with the rendering: reading every typed character's HTML again cost a
        // sixth of the typing.
        QString plain = row.plain;
        // The caret is rendered into the text, so it is cut from the plain text to keep it out of
        // what the view reads.
        if (!row.caret.isEmpty() && plain.endsWith(row.caret))
            plain.chop(row.caret.size());
        return plain;
    }
    return {};
}

QHash<int, QByteArray> ZelvoTextBlocksModel::roleNames() const
{
    return {{HtmlRole, "html"}, {GapRole, "gap"}, {PlainRole, "plain"}};
}

// Diffs the list: shrinks first, updates changed rows in place, then appends. From 3 rows to 5
// where only row 1 differs, the view gets one dataChanged for row 1 and an insert of rows 3–4.
void ZelvoTextBlocksModel::setRows(const QList<Row> &rows)
{
    const int kept = int(std::min(rows.size(), m_rows.size()));
    if (m_rows.size() > rows.size()) {
        beginRemoveRows({}, kept, int(m_rows.size()) - 1);
        m_rows.resize(kept);
        endRemoveRows();
    }
    for (int i = 0; i < kept; ++i) {
        if (m_rows.at(i) == rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(i), index(i));
    }
    if (rows.size() > m_rows.size()) {
        beginInsertRows({}, kept, int(rows.size()) - 1);
        m_rows.append(rows.mid(kept));
        endInsertRows();
    }
}

ZelvoMarkdownTypewriterState::ZelvoMarkdownTypewriterState(QObject *parent)
    : QObject(parent)
{
    // A new typewriter starts in idle blink mode.
    startCaretTimer();
}

ZelvoMarkdownTypewriterState::~ZelvoMarkdownTypewriterState()
{
    // The controller is not owned; only its connections are dropped.
    unbindController();
}

void ZelvoMarkdownTypewriterState::setController(ZelvoMarkdownTypewriterController *controller)
{
    if (m_controller == controller)
        return;
    // Unbinding first means the old controller's signals no longer reach this state.
    unbindController();
    m_controller = controller;
    bindController();
    emit controllerChanged();
}

void ZelvoMarkdownTypewriterState::bindController()
{
    if (!m_controller)
        return;
    m_subscriptions = {
        connect(m_controller, &ZelvoMarkdownTypewriterController::lineSent, this, &ZelvoMarkdownTypewriterState::onEnqueue),
        connect(m_controller, &ZelvoMarkdownTypewriterController::overrideSent, this, &ZelvoMarkdownTypewriterState::onOverride),
    };
    // The new controller learns the current typing state at once.
    m_controller->setTyping(m_typing);
}

void ZelvoMarkdownTypewriterState::unbindController()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
}

void ZelvoMarkdownTypewriterState::setFontSize(double size)
{
    if (m_style.fontSize == size)
        return;
    m_style.fontSize = size;
    restyle();
    emit settingsChanged();
}

void ZelvoMarkdownTypewriterState::setTextColor(const QColor &color)
{
    if (m_style.textColor == color)
        return;
    m_style.textColor = color;
    restyle();
    emit settingsChanged();
}

void ZelvoMarkdownTypewriterState::setFontFamily(const QString &family)
{
    if (m_fontFamily == family)
        return;
    m_fontFamily = family;
    restyle();
    emit settingsChanged();
}

void ZelvoMarkdownTypewriterState::setCodeTheme(const ZelvoCodeTheme &theme)
{
    // No equality check: every call restyles everything and emits nothing.
    m_style.codeTheme = theme;
    restyle();
}

QStringList ZelvoMarkdownTypewriterState::typedTexts() const
{
    QStringList texts;
    for (const Block &block : m_blocks)
        texts.append(block.message.left(block.typedUnits));
    return texts;
}

bool ZelvoMarkdownTypewriterState::caretShown() const
{
    // The caret shows only while typing or during the idle blinks, and only on the visible half of
    // a blink.
    return (m_typing || m_idleBlink) && m_caretVisible;
}

void ZelvoMarkdownTypewriterState::onEnqueue(const ZelvoMarkdownLine &line)
{
    // Ordinary lines wait in the queue; one starts at once only when nothing is being typed.
    if (!line.addToHistory) {
        m_pending.push_back(line);
        if (!m_typing)
            startNextLine();
        return;
    }
    // An answer interrupts whatever was being typed or waiting.
    setHistoryVisible(false);
    // A gap of 0 here becomes 16 when renderHistory lays out the entry.
    m_history.append(HistoryEntry{line.message, line.spacingBefore.value_or(0), {}, {}});
    m_tickTimer.stop();
    m_blocks.clear();
    m_current.reset();
    m_pending.clear();
    // Typed with replace set and addToHistory clear, so it is not added to the history a second
    // time.
    beginTyping(ZelvoMarkdownLine{line.message, true, line.spacingBefore, false});
}

void ZelvoMarkdownTypewriterState::startNextLine()
{
    if (!m_pending.empty()) {
        // The line is copied before pop_front drops it.
        const ZelvoMarkdownLine line = m_pending.front();
        m_pending.pop_front();
        beginTyping(line);
        return;
    }
    // Queue empty: typing ends, the caret switches to idle blinks and the caret change is
    // rendered.
    setTyping(false);
    startCaretTimer();
    renderBlocks();
}

void ZelvoMarkdownTypewriterState::beginTyping(const ZelvoMarkdownLine &line)
{
    m_current = line;
    if (line.replace)
        m_blocks.clear();
    // An explicit spacing wins; otherwise the first block gets 0 and each later one
    // m_blockSpacing.
    const double gap = line.spacingBefore ? *line.spacingBefore : (m_blocks.isEmpty() ? 0.0 : m_blockSpacing);
    // A renderedUnits of -1 forces the first render.
    m_blocks.append(Block{line.message, 0, gap, {}, {}, -1, {}});
    setTyping(true);
    startCaretTimer();
    renderBlocks();
    renderHistory();
    scheduleTick();
}

void ZelvoMarkdownTypewriterState::scheduleTick()
{
    m_tickTimer.stop();
    // A speed at or below 0 counts as 1 per second. At 20 per second with jitter 0.5 the base is
    // 50 ms and the delay falls between 25 and 75 ms.
    const double speed = m_charactersPerSecond <= 0 ? 1.0 : m_charactersPerSecond;
    const double jitter = std::clamp(m_jitter, 0.0, 1.0);
    const double r = m_random.generateDouble();
    const double base = 1000.0 / speed;
    const qint64 delay = std::llround(base + jitter * base * (2 * r - 1));
    m_tickTimer.startSingleShot(delay, [this] { tick(); });
}

void ZelvoMarkdownTypewriterState::tick()
{
    // Only the last block is ever typed; earlier ones are complete.
    if (m_blocks.isEmpty())
        return;
    Block &block = m_blocks.last();
    if (block.typedUnits < block.message.size()) {
        block.typedUnits += codePointUnits(block.message, block.typedUnits);
        // Only the last block has changed, so renderBlocks renders just that one and reuses the
        // others.
        renderBlocks();
        renderHistory();
        emit typed();
        scheduleTick();
        return;
    }
    // A finished block moves on to the next queued line.
    m_current.reset();
    startNextLine();
}

void ZelvoMarkdownTypewriterState::startCaretTimer()
{
    m_caretTimer.stop();
    m_idleFlips = 0;
    // Not typing selects the idle mode, and its flip count starts again.
    m_idleBlink = !m_typing;
    m_caretVisible = true;
    m_caretTimer.startPeriodic(m_caretBlinkPeriodMs, [this] { caretFlip(); });
}

void ZelvoMarkdownTypewriterState::caretFlip()
{
    m_caretVisible = !m_caretVisible;
    // While typing the caret blinks indefinitely; when idle, once m_idleBlinkCount flips are
    // reached it stops and stays hidden.
    if (!m_typing && ++m_idleFlips >= m_idleBlinkCount) {
        m_caretTimer.stop();
        m_idleBlink = false;
        m_caretVisible = false;
    }
    // The caret lives in the last block's HTML, so each flip renders again.
    renderBlocks();
}

void ZelvoMarkdownTypewriterState::onOverride(const std::optional<QString> &text)
{
    // A new text is ignored while one is on show; it must be cleared with none first. An empty
    // text shows but never starts the timer.
    if (text && m_temporary)
        return;
    m_temporaryTimer.stop();
    m_temporary.reset();
    if (text) {
        m_temporary = TemporaryMessage{*text, QString()};
        if (!text->isEmpty())
            m_temporaryTimer.startPeriodic(kTemporaryStepMs, [this] { temporaryTick(); });
    }
    emit temporaryMessageChanged();
}

void ZelvoMarkdownTypewriterState::temporaryTick()
{
    if (!m_temporary)
        return;
    const int at = int(m_temporary->typed.size());
    // Reveals one more code point; typed is always a prefix of text.
    m_temporary->typed = m_temporary->text.left(at + codePointUnits(m_temporary->text, at));
    if (m_temporary->typed.size() >= m_temporary->text.size())
        m_temporaryTimer.stop();
    emit temporaryMessageChanged();
}

void ZelvoMarkdownTypewriterState::pointerMoved(double dy, bool atTop)
{
    // Needs a downward pull of more than 2 px while the list is at its top and history is hidden.
    if (dy <= 2 || !atTop || m_historyVisible)
        return;
    selectionClick();
    setHistoryVisible(true);
    m_hideTimer.startSingleShot(kHistoryHideMs, [this] { hideHistoryWithAnimation(); });
    emit historyShown();
}

void ZelvoMarkdownTypewriterState::userScrolled()
{
    // Each scroll calls startSingleShot again with the full 7 s.
    if (m_historyVisible)
        m_hideTimer.startSingleShot(kHistoryHideMs, [this] { hideHistoryWithAnimation(); });
}

void ZelvoMarkdownTypewriterState::hideHistoryWithAnimation()
{
    // The view scrolls back first; the history goes 500 ms later.
    emit scrollToCurrentRequested();
    selectionClick();
    m_hideTimer.startSingleShot(kHistoryHideEndMs, [this] { setHistoryVisible(false); });
}

void ZelvoMarkdownTypewriterState::activateLink(const QString &href)
{
    const QString text = ZelvoMarkdown::linkText(href);
    // A link with neither a target nor a title emits nothing.
    if (!text.isEmpty())
        emit linkTap(text);
}

void ZelvoMarkdownTypewriterState::setTyping(bool typing)
{
    m_typing = typing;
    // No equality check here; the controller's setTyping skips repeats.
    if (m_controller)
        m_controller->setTyping(typing);
}

void ZelvoMarkdownTypewriterState::setHistoryVisible(bool visible)
{
    if (m_historyVisible == visible)
        return;
    m_historyVisible = visible;
    // Hiding cancels any pending hide step.
    if (!visible)
        m_hideTimer.stop();
    renderHistory();
    emit historyVisibleChanged();
}

void ZelvoMarkdownTypewriterState::restyle()
{
    // -1 forces each block to render again; cleared history HTML is rendered again when next
    // needed.
    for (Block &block : m_blocks)
        block.renderedUnits = -1;
    for (HistoryEntry &entry : m_history)
        entry.html.clear();
    renderBlocks();
    renderHistory();
}

QString ZelvoMarkdownTypewriterState::render(const QString &markdown, QString *plain)
{
    ZelvoMarkdownStyle style = m_style;
    // The family comes from m_fontFamily, which setFontFamily keeps apart from m_style.
    style.fontFamily = m_fontFamily;
    ++m_renderCount;
    return ZelvoMarkdown::toHtml(markdown, style, plain);
}

void ZelvoMarkdownTypewriterState::renderBlocks()
{
    QList<ZelvoTextBlocksModel::Row> rows;
    for (int i = 0; i < m_blocks.size(); ++i) {
        Block &block = m_blocks[i];
        // Only the last block carries the caret.
        const QString caret = i == m_blocks.size() - 1 && caretShown() ? m_caretText : QString();
        // Each typed character used to render every block again: a long answer cost the square
        // of its length.
        if (block.renderedUnits != block.typedUnits || block.renderedCaret != caret) {
            // A block being typed is rendered whole and then cut: "**bold**" at 4 typed units
            // gives renderedLength 2, so "bo" shows in bold followed by the caret.
            if (block.typedUnits < block.message.size()) {
                // The whole message rendered and cut where the typing is: no markup shows.
                ZelvoMarkdownStyle style = m_style;
                style.fontFamily = m_fontFamily;
                ++m_renderCount;
                block.html = ZelvoMarkdown::toHtmlTyped(block.message, style,
                                                        ZelvoMarkdown::renderedLength(block.message, block.typedUnits), caret,
                                                        &block.plain);
            } else {
                // A finished block gets the caret appended to its Markdown source.
                block.html = render(block.message + caret, &block.plain);
            }
            block.renderedUnits = block.typedUnits;
            block.renderedCaret = caret;
        }
        rows.append({block.html, block.gap, caret, block.plain});
    }
    m_blocksModel.setRows(rows);
}

void ZelvoMarkdownTypewriterState::renderHistory()
{
    QList<ZelvoTextBlocksModel::Row> rows;
    if (m_historyVisible) {
        // The texts on show, joined and trimmed, for comparison with the newest history entry.
        const QString current = typedTexts().join(QLatin1Char('\n')).trimmed();
        qsizetype count = m_history.size();
        // The answer on show stays out of the history above it.
        if (count > 0 && !current.isEmpty() && current.startsWith(m_history.last().text.trimmed()))
            --count;
        for (qsizetype i = 0; i < count; ++i) {
            HistoryEntry &entry = m_history[i];
            // History HTML is rendered on first display and after restyle.
            if (entry.html.isEmpty())
                entry.html = render(entry.text, &entry.plain);
            rows.append({entry.html, entry.gap > 0 ? entry.gap : 16.0, {}, entry.plain});
        }
    }
    m_historyModel.setRows(rows);
}
