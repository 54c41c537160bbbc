/*
 * Builds the help dialog's rich-text paragraphs once, at construction. It then shows the dialog as
 * a dialog route on the navigator, and close removes that route.
 */
#include "widgets/help_dialog.h"

#include "shell/navigator.h"
#include "shell/route.h"

HelpDialog::HelpDialog(const QString &header, std::vector<Paragraph> paragraphs) : m_header(header)
{
    // The texts come from the translations; escaped so that none can add markup.
    for (const Paragraph &paragraph : paragraphs) {
        QString html;
        // An empty lead adds no span, so the paragraph is only its text.
        if (!paragraph.lead.isEmpty())
            html += QStringLiteral("<span style=\"font-weight:600\">") + paragraph.lead.toHtmlEscaped()
                + QStringLiteral("</span>");
        // Escaping comes before the replace, so the inserted line breaks survive as markup; for
        // example "a\nb" becomes "a<br/>b".
        html += paragraph.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
        m_paragraphs.append(html);
    }
}

Route *HelpDialog::show(HelpDialog *dialog)
{
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    return Navigator::instance().push(
        new Route(viewUrl(QStringLiteral("Zelvomesh.Widgets"), QStringLiteral("HelpDialogView")), dialog, options));
}

void HelpDialog::close()
{
    // Does nothing when the dialog has no route yet, or none any more.
    if (route())
        Navigator::instance().remove(route());
}
