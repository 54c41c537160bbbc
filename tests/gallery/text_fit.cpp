#include "text_fit.h"

#include <QAccessible>
#include <QColor>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QSet>
#include <QTextDocument>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace gallery {

namespace {

// Half a pixel of rounding either way is no overflow.
constexpr qreal kSlack = 1.0;

WarningCatcher *g_catcher = nullptr;

QString describe(const QQuickItem *item, const QString &text)
{
    QStringList path;
    for (const QQuickItem *at = item; at; at = at->parentItem())
        if (!at->objectName().isEmpty())
            path.prepend(at->objectName());
    QString shown = text.simplified();
    if (shown.size() > 48)
        shown = shown.left(47) + QChar(0x2026);
    return QStringLiteral("%1 \"%2\"").arg(path.isEmpty() ? QStringLiteral("(text)") : path.join(u'/'), shown);
}

bool shown(const QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    for (const QQuickItem *at = item; at; at = at->parentItem())
        if (at->opacity() <= 0.01)
            return false;
    return true;
}

// The text as drawn, without markup.
QString plainText(const QQuickItem *item)
{
    const QString text = item->property("text").toString();
    const int format = item->property("textFormat").toInt();
    QTextDocument document;
    if (format == 3) { // Text.MarkdownText
        document.setMarkdown(text);
        return document.toPlainText();
    }
    if ((format == 1 || format == 4 || (format == 2 && Qt::mightBeRichText(text))) // Rich, Styled, Auto
        && (text.contains(u'<') || text.contains(u'&'))) {
        document.setHtml(text);
        return document.toPlainText();
    }
    return text;
}

// Every character no font of the application's font database has, for the fault's message.
QString uncoveredCharacters(const QString &text)
{
    static const QList<QRawFont> fonts = [] {
        QList<QRawFont> all;
        for (const QString &family : QFontDatabase::families())
            all.append(QRawFont::fromFont(QFont(family)));
        return all;
    }();
    QString missing;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control || QChar::category(c) == QChar::Other_Format)
            continue;
        bool covered = false;
        for (const QRawFont &font : fonts)
            covered = covered || font.supportsCharacter(c);
        if (!covered)
            missing += QStringLiteral(" U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper();
    }
    return missing;
}

// Whether the font's fallbacks draw every character: Qt draws glyph 0 (a box) for one they lack.
bool drawsEveryCharacter(const QString &text, const QFont &font)
{
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                return false;
    return true;
}

// The widest run between two line-break opportunities, laid out in the text's font; a wrapped
// text narrower than it breaks that word inside (Text.Wrap) or lets it run over (Text.WordWrap).
QString widestWord(const QString &text, const QFont &font, bool designMetrics, qreal *width)
{
    QString widest;
    *width = 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype to = breaks.toNextBoundary();
        if (to < 0)
            break;
        const QString word = text.mid(from, to - from).trimmed();
        from = to;
        if (word.isEmpty())
            continue;
        QTextLayout layout(word, font);
        QTextOption option;
        option.setUseDesignMetrics(designMetrics);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        if (line.isValid() && line.naturalTextWidth() > *width) {
            *width = line.naturalTextWidth();
            widest = word;
        }
    }
    return widest;
}

bool insideHorizontalFlickable(const QQuickItem *item)
{
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem())
        if (at->inherits("QQuickFlickable")
            && at->property("contentWidth").toReal() + at->property("leftMargin").toReal()
                       + at->property("rightMargin").toReal()
                   > at->width() + kSlack)
            return true;
    return false;
}

bool insideFlickable(const QQuickItem *item)
{
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem())
        if (at->inherits("QQuickFlickable"))
            return true;
    return false;
}

void check(const QQuickItem *item, const QSizeF &window, QStringList &faults)
{
    const bool text = item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
    const bool input = item->inherits("QQuickTextInput");
    if (!text && !input)
        return;
    const QString content = plainText(item);
    // A text in a transparent colour shows nothing (a control's own hint kept for assistive
    // technology).
    if (content.trimmed().isEmpty() || item->property("color").value<QColor>().alpha() == 0)
        return;
    if (!drawsEveryCharacter(content, item->property("font").value<QFont>()))
        faults << QStringLiteral("no font draws a character of %1:%2").arg(describe(item, content), uncoveredCharacters(content));
    if (input) // a field scrolls its own text
        return;
    if (item->property("truncated").toBool())
        faults << QStringLiteral("elided: %1").arg(describe(item, content));
    // A text that shrinks its font to fit keeps its words whole; Text.WrapAnywhere breaks on purpose
    // (keys, addresses); a field's own text is the user's.
    const int wrap = item->property("wrapMode").toInt();
    const bool wraps = wrap == 1 || wrap == 4; // Text.WordWrap, Text.Wrap
    if (wraps && item->inherits("QQuickText") && item->property("fontSizeMode").toInt() == 0) {
        const qreal room = item->width() - item->property("leftPadding").toReal() - item->property("rightPadding").toReal();
        qreal width = 0;
        // Qt's own rendering lays text out in design metrics, as measured here.
        const bool designMetrics = item->property("renderType").toInt() == 0; // Text.QtRendering
        const QString word = widestWord(content, item->property("font").value<QFont>(), designMetrics, &width);
        if (room > 0 && width > room + kSlack)
            faults << QStringLiteral("a word wider than its text (\"%1\", %2 px in %3 px): %4")
                          .arg(word)
                          .arg(width, 0, 'f', 0)
                          .arg(room, 0, 'f', 0)
                          .arg(describe(item, content));
    }
    // What the text draws, its alignment within the item included.
    const QRectF drawn = item->boundingRect();
    if (const QQuickItem *parent = item->parentItem(); parent && parent->width() > 0 && parent->height() > 0) {
        const QRectF inParent = item->mapRectToItem(parent, drawn);
        const QRectF room = QRectF(QPointF(), parent->size()).adjusted(-kSlack, -kSlack, kSlack, kSlack);
        if (!room.contains(inParent))
            faults << QStringLiteral("%1 (%2,%3 %4 x %5 in %6 x %7): %8")
                          .arg(parent->clip() ? QStringLiteral("cut by its parent") : QStringLiteral("outside its parent"))
                          .arg(inParent.x(), 0, 'f', 0)
                          .arg(inParent.y(), 0, 'f', 0)
                          .arg(inParent.width(), 0, 'f', 0)
                          .arg(inParent.height(), 0, 'f', 0)
                          .arg(parent->width(), 0, 'f', 0)
                          .arg(parent->height(), 0, 'f', 0)
                          .arg(describe(item, content));
    }
    const QRectF inWindow = item->mapRectToScene(drawn);
    const bool across = !insideHorizontalFlickable(item)
                        && (inWindow.left() < -kSlack || inWindow.right() > window.width() + kSlack);
    const bool below = !insideFlickable(item) && (inWindow.top() < -kSlack || inWindow.bottom() > window.height() + kSlack);
    if (across || below)
        faults << QStringLiteral("outside the window: %1").arg(describe(item, content));
}

// The item as assistive technology reads it when it is a control a person can act on (a
// button, a box to tick, a choice, a field), else null.
QAccessibleInterface *asControl(const QQuickItem *item)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(const_cast<QQuickItem *>(item));
    if (!node || node->state().invisible)
        return nullptr;
    switch (node->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
        return node;
    default:
        return nullptr;
    }
}

// A control that its window or a clipping box around it cuts off (scrolled lists aside), as
// a narrow window does to a button of a fixed width.
void checkControl(const QQuickItem *item, const QSizeF &window, QStringList &faults)
{
    QAccessibleInterface *control = item->width() > 0 && item->height() > 0 ? asControl(item) : nullptr;
    if (!control)
        return;
    const QRectF rect = item->mapRectToScene(QRectF(QPointF(), item->size()));
    const bool scrollsAcross = insideHorizontalFlickable(item);
    const bool scrollsDown = insideFlickable(item);
    const auto cut = [&](const QRectF &room) {
        const QRectF slack = room.adjusted(-kSlack, -kSlack, kSlack, kSlack);
        return (!scrollsAcross && (rect.left() < slack.left() || rect.right() > slack.right()))
               || (!scrollsDown && (rect.top() < slack.top() || rect.bottom() > slack.bottom()));
    };
    const QString name = control->text(QAccessible::Name);
    const auto where = [&] {
        return QStringLiteral("(%1,%2 %3 x %4)")
            .arg(rect.x(), 0, 'f', 0)
            .arg(rect.y(), 0, 'f', 0)
            .arg(rect.width(), 0, 'f', 0)
            .arg(rect.height(), 0, 'f', 0);
    };
    if (cut(QRectF(QPointF(), window))) {
        faults << QStringLiteral("control outside the window %1: %2").arg(where(), describe(item, name));
        return;
    }
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem())
        if (at->clip() && cut(at->mapRectToScene(QRectF(QPointF(), at->size())))) {
            faults << QStringLiteral("control cut by a clipping box %1: %2").arg(where(), describe(item, name));
            return;
        }
}

void walk(const QQuickItem *item, const QSizeF &window, QStringList &faults)
{
    if (!shown(item))
        return;
    check(item, window, faults);
    checkControl(item, window, faults);
    for (const QQuickItem *child : item->childItems())
        walk(child, window, faults);
}

} // namespace

QStringList textFaults(QQuickWindow &window)
{
    // Read as with assistive technology running, so every control has its role.
    QAccessible::setActive(true);
    QStringList faults;
    walk(window.contentItem(), window.size(), faults);
    return faults;
}

WarningCatcher::WarningCatcher()
{
    g_catcher = this;
    m_previous = qInstallMessageHandler(&WarningCatcher::handle);
}

WarningCatcher::~WarningCatcher()
{
    qInstallMessageHandler(m_previous);
    g_catcher = nullptr;
}

QStringList WarningCatcher::take()
{
    QMutexLocker locked(&m_lock);
    return std::exchange(m_warnings, {});
}

void WarningCatcher::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    WarningCatcher *catcher = g_catcher;
    if (!catcher)
        return;
    const QLatin1StringView category(context.category ? context.category : "default");
    // Qt's font matching tries a family's own face for a script before the family's stand-ins and
    // says so when the face has no tables for it (Montserrat for Hindi): the stand-in then draws,
    // which the glyph check above proves.
    const bool fontMatching = message.trimmed().startsWith(QLatin1String("OpenType support missing for"));
    if (type != QtDebugMsg && type != QtInfoMsg && !category.startsWith(QLatin1String("zelvo.")) && !fontMatching) {
        QMutexLocker locked(&catcher->m_lock);
        catcher->m_warnings << QStringLiteral("%1 (%2)").arg(message, QString(category));
    }
    if (catcher->m_previous)
        catcher->m_previous(type, context, message);
}

} // namespace gallery
