#include "screens/main_page/placeholder_page.h"

#include "shell/route.h"

Route *PlaceholderPage::makeRoute(const QString &title, const QString &screenName)
{
    return new Route(viewUrl(QStringLiteral("screens/main_page/PlaceholderPageView.qml")),
                     new PlaceholderPage(title, screenName));
}
