/*
 * Wraps a PlaceholderPage with its title, screen name and back-arrow flag in a route to the shared
 * placeholder view.
 */
#include "screens/main_page/placeholder_page.h"

#include "shell/route.h"

Route *PlaceholderPage::makeRoute(const QString &title, const QString &screenName, bool showBack)
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.MainPage"), QStringLiteral("PlaceholderPageView")),
                     new PlaceholderPage(title, screenName, showBack));
}
