/*
 * Turns Markdown into HTML, with optional plain text, for the typewriter view. render lets
 * QTextDocument parse GitHub-dialect Markdown, then replaces images with their text, flattens
 * headings and restyles each block: code blocks as runs from ZelvoSyntaxHighlighter, and other
 * text with the style's pixel size and colours. toHtmlTyped renders the whole message and then
 * cuts the document at a position in the rendered text, which renderedLength estimates from a
 * count of source units. A link with an empty target but a title gets a prefixed, percent-encoded
 * href, and linkText turns it back.
 */
#include "zelvo_markdown.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QUrl>
#include <algorithm>

namespace {

// A link with an empty target carries its title in the href the view hands back.
const QString kTitlePrefix = QStringLiteral("zelvo-link-title:");

// The base format for code: a 14 px medium fixed-pitch monospace font in a light colour; every
// entry of the default theme is a copy of it.
QTextCharFormat rootFormat()
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("monospace")});
    format.setFontFixedPitch(true);
    format.setProperty(QTextFormat::FontPixelSize, 14);
    format.setFontWeight(QFont::Medium);
    format.setForeground(QColor(0xFFE6E1E5));
    return format;
}

// The format is taken by value, so the caller's format stays as it was.
QTextCharFormat withColour(QTextCharFormat format, QRgb colour)
{
    format.setForeground(QColor::fromRgba(colour));
    return format;
}

bool isCodeBlock(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    if (format.hasProperty(QTextFormat::BlockCodeFence) || format.hasProperty(QTextFormat::BlockCodeLanguage))
        return true;
    // Indented code blocks carry only their fixed-pitch text.
    if (block.text().isEmpty() || !format.nonBreakableLines())
        return false;
    // Every fragment must be fixed-pitch; a single proportional fragment means ordinary text that
    // only happens to have non-breakable lines.
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (!it.fragment().charFormat().fontFixedPitch())
            return false;
    return true;
}

void restyleText(QTextDocument &document, const QTextBlock &block, const ZelvoMarkdownStyle &style)
{
    // Each fragment is restyled on its own, so bold, italic and anchors stay and only size and
    // colour change.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        QTextCharFormat format = fragment.charFormat();
        // With the size adjustment and point size cleared, the pixel size is the only size left,
        // so headings and relative sizes come out at text size; qMax keeps it at least 1 px for
        // sizes below 0.5.
        format.clearProperty(QTextFormat::FontSizeAdjustment);
        format.clearProperty(QTextFormat::FontPointSize);
        format.setProperty(QTextFormat::FontPixelSize, qMax(1, qRound(style.fontSize)));
        if (format.isAnchor()) {
            format.setForeground(style.linkColor);
            // A title "a b" becomes the href "zelvo-link-title:a%20b", which linkText decodes
            // back.
            if (format.anchorHref().isEmpty() && !format.toolTip().isEmpty())
                format.setAnchorHref(kTitlePrefix + QString::fromUtf8(QUrl::toPercentEncoding(format.toolTip())));
        } else {
            format.setForeground(style.textColor);
        }
        QTextCursor cursor(&document);
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        // setCharFormat replaces the whole format over exactly the fragment's range.
        cursor.setCharFormat(format);
    }
}

void restyleCode(QTextDocument &document, const QTextBlock &block, const ZelvoCodeTheme &theme)
{
    // Runs are laid end to end from the block's start, so their texts must add up to the block's
    // text.
    int position = block.position();
    for (const ZelvoSyntaxHighlighter::Run &run : ZelvoSyntaxHighlighter::format(block.text(), theme)) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + int(run.text.size()), QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
        position += int(run.text.size());
    }
}

// The messages are the backend's: an image in them (Markdown or HTML) would be fetched from
// wherever it points. Each becomes its alternative text, or its title, as plain text.
void replaceImages(QTextDocument &document)
{
    struct Image {
        int position;
        int length;
        QString text;
    };
    // Images are collected first and replaced afterwards, because editing the document would
    // invalidate the fragment iterators.
    QList<Image> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            QString text = format.property(QTextFormat::ImageAltText).toString();
            if (text.isEmpty())
                text = format.toolTip();
            images.append({fragment.position(), fragment.length(), text});
        }
    }
    // Going backwards, a replacement of a different length never shifts the positions of the
    // images still to come.
    for (auto it = images.crbegin(); it != images.crend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        // An empty format keeps the image format off the inserted text; an image with neither alt
        // text nor title simply disappears.
        cursor.insertText(it->text, QTextCharFormat());
    }
}

} // namespace

namespace ZelvoMarkdown {

ZelvoCodeTheme defaultCodeTheme()
{
    const QTextCharFormat root = rootFormat();
    return {
        {QStringLiteral("root"), root},
        {QStringLiteral("keyword"), withColour(root, 0xFFD0BCFF)},
        {QStringLiteral("number"), withColour(root, 0xFFD0BCFF)},
        {QStringLiteral("string"), withColour(root, 0xFFCCC2DC)},
        {QStringLiteral("comment"), withColour(root, 0xFFCAC4D0)},
    };
}

namespace {

void render(QTextDocument &document, const QString &markdown, const ZelvoMarkdownStyle &style)
{
    // The default font is set before parsing, so text without its own font takes the style's
    // family and size.
    QFont font(style.fontFamily);
    font.setPixelSize(qMax(1, qRound(style.fontSize)));
    document.setDefaultFont(font);
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    replaceImages(document);
    // An empty codeTheme in the style selects the default theme.
    const ZelvoCodeTheme theme = style.codeTheme.isEmpty() ? defaultCodeTheme() : style.codeTheme;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        // Level 0 exports the heading as a plain paragraph; restyleText then gives it the text
        // size.
        if (blockFormat.headingLevel() != 0) {
            blockFormat.setHeadingLevel(0);
            QTextCursor(block).setBlockFormat(blockFormat);
        }
        if (isCodeBlock(block))
            restyleCode(document, block, theme);
        else
            restyleText(document, block, style);
    }
}

// The text of `html`, the export of `document`, as a reader of the HTML takes it. Only a table
// reads otherwise there (a line break more after it); the rest needs no second parse.
QString plainText(const QTextDocument &document, const QString &html)
{
    // Any child frame of the root makes it parse the exported HTML again; without one, the
    // document's own text serves.
    if (!document.rootFrame()->childFrames().isEmpty())
        return QTextDocumentFragment::fromHtml(html).toPlainText();
    return document.toPlainText();
}

} // namespace

QString toHtml(const QString &markdown, const ZelvoMarkdownStyle &style, QString *plain)
{
    QTextDocument document;
    render(document, markdown, style);
    const QString html = document.toHtml();
    if (plain)
        *plain = plainText(document, html);
    return html;
}

QString toHtmlTyped(const QString &markdown, const ZelvoMarkdownStyle &style, qsizetype shown, const QString &suffix,
                    QString *plain)
{
    QTextDocument document;
    render(document, markdown, style);
    QTextCursor cursor(&document);
    // characterCount includes the final block separator, so end is the last cursor position: for
    // "Hello" it is 6 − 1 = 5, and shown = 10 clamps to 5 and removes nothing.
    const int end = document.characterCount() - 1;
    cursor.setPosition(int(std::clamp<qsizetype>(shown, 0, end)));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The suffix is inserted with the format of the character before the cursor, so the caret
    // takes the styling of the text it follows.
    cursor.insertText(suffix);
    const QString html = document.toHtml();
    if (plain)
        *plain = plainText(document, html);
    return html;
}

qsizetype renderedLength(const QString &markdown, qsizetype units)
{
    // Only the first units characters of the source are counted, capped at its length.
    const qsizetype end = std::min(units, markdown.size());
    qsizetype count = 0;
    bool lineStart = true;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = markdown.at(i);
        // Counts the escaped character only if it falls inside the counted range: "\*" with units
        // = 1 counts 0.
        if (c == QLatin1Char('\\') && i + 1 < markdown.size() && markdown.at(i + 1).isPunct()) {
            ++i; // the escaped character shows, the backslash does not
            count += i < end;
            lineStart = false;
            continue;
        }
        // The link text before "](" has already been counted; with no ")" the rest of the source
        // is skipped.
        if (c == QLatin1Char(']') && i + 1 < markdown.size() && markdown.at(i + 1) == QLatin1Char('(')) {
            const qsizetype close = markdown.indexOf(QLatin1Char(')'), i + 2);
            i = close < 0 ? markdown.size() : close; // the target is never shown
            continue;
        }
        // Each such mark counts as nothing wherever it stands: "**hi**" counts 2.
        if (c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('`') || c == QLatin1Char('[')
            || c == QLatin1Char(']') || c == QLatin1Char('~'))
            continue;
        // Heading marks count only at a line start, together with one following space: "## Title"
        // counts 5.
        if (lineStart && c == QLatin1Char('#')) {
            while (i + 1 < end && markdown.at(i + 1) == QLatin1Char('#'))
                ++i;
            if (i + 1 < end && markdown.at(i + 1) == QLatin1Char(' '))
                ++i;
            continue;
        }
        // "a\n\nb" counts 3.
        if (c == QLatin1Char('\n')) {
            // A line break is a space, a run of blank lines one paragraph break.
            while (i + 1 < end && markdown.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++count;
            lineStart = true;
            continue;
        }
        ++count;
        lineStart = false;
    }
    return count;
}

QString linkText(const QString &href)
{
    // Any other href, an empty one included, is returned unchanged.
    if (href.startsWith(kTitlePrefix))
        return QUrl::fromPercentEncoding(href.mid(kTitlePrefix.size()).toUtf8());
    return href;
}

} // namespace ZelvoMarkdown

// The language is ignored.
ZelvoSyntaxHighlighter::Node ZelvoSyntaxHighlighter::parse(const QString &code, const QString &)
{
    // Plain text has no classes: the whole block is the root's text.
    return Node{QString(), code, {}};
}

QList<ZelvoSyntaxHighlighter::Run> ZelvoSyntaxHighlighter::format(const QString &code, const ZelvoCodeTheme &theme)
{
    QList<Run> runs;
    // Plain text always parses to a single root node, so this gives one run carrying the root
    // format.
    collect(parse(code, QStringLiteral("plaintext")), theme.isEmpty() ? ZelvoMarkdown::defaultCodeTheme() : theme, runs);
    return runs;
}

void ZelvoSyntaxHighlighter::collect(const Node &node, const ZelvoCodeTheme &theme, QList<Run> &runs)
{
    // Nodes without text contribute only through their children; a node with text yields one run,
    // and its children are not visited.
    if (node.text.isEmpty()) {
        for (const Node &child : node.children)
            collect(child, theme, runs);
        return;
    }
    const QString name = node.className.isEmpty() ? QStringLiteral("root") : node.className;
    // An unknown class takes the root format, and a theme without root gives a default-constructed
    // format.
    runs.append(Run{node.text, theme.value(name, theme.value(QStringLiteral("root")))});
}
