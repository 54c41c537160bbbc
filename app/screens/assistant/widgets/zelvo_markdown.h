#pragma once
// Markdown to rich text for the typewriter: Qt's Markdown reader parses, then every text takes
// the typewriter's size and colour (headings no larger than the text), links the link colour,
// and code blocks go through the code highlighter as plain text. Images become their text: none
// is ever loaded.

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QTextCharFormat>

// Highlight class ("root", "keyword", "number", "string", "comment", ...) to its text style.
using ZelvoCodeTheme = QMap<QString, QTextCharFormat>;

struct ZelvoMarkdownStyle {
    double fontSize = 14;
    QString fontFamily;
    QColor textColor = Qt::white;
    QColor linkColor = QColor(0xFF7FB7FF);
    // Empty: the default theme below.
    ZelvoCodeTheme codeTheme;
};

namespace ZelvoMarkdown {

// The theme code blocks use when the typewriter was given none.
ZelvoCodeTheme defaultCodeTheme();
// The HTML of `markdown` in `style`, for a rich-text view; `plain`, when given, gets its text as
// a reader of that HTML would take it, without reading the HTML again.
QString toHtml(const QString &markdown, const ZelvoMarkdownStyle &style, QString *plain = nullptr);
// As toHtml, cut after the first `shown` characters of the rendered text and followed by
// `suffix` (the caret): a message being typed shows links and emphasis as they will look,
// never its markup.
QString toHtmlTyped(const QString &markdown, const ZelvoMarkdownStyle &style, qsizetype shown, const QString &suffix,
                    QString *plain = nullptr);
// How many characters of the rendered text the first `units` of `markdown` stand for: the
// markup (emphasis and code marks, link brackets and targets, heading marks, escapes) stands
// for none, a line break for one.
qsizetype renderedLength(const QString &markdown, qsizetype units);
// A link's href as the view hands it back, to the text the owner gets: the target, or the
// link's title when the target is empty; empty for a link with neither.
QString linkText(const QString &href);

} // namespace ZelvoMarkdown

// The code highlighter's output as styled runs.
class ZelvoSyntaxHighlighter {
public:
    struct Node {
        QString className; // empty: none
        QString text;
        QList<Node> children;
    };
    struct Run {
        QString text;
        QTextCharFormat format;
    };

    // Parses `code` in `language`; "plaintext" (and any language we do not know) gives one
    // root node holding the whole text.
    static Node parse(const QString &code, const QString &language);
    static QList<Run> format(const QString &code, const ZelvoCodeTheme &theme);

private:
    static void collect(const Node &node, const ZelvoCodeTheme &theme, QList<Run> &runs);
};
