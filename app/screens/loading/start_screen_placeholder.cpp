/*
 * Stands in for the start screen: on mount it records itself as the last build context and posts
 * the replacement of its own route by the tab container.
 */
#include "screens/loading/start_screen_placeholder.h"

#include "core/base/scheduler.h"
#include "screens/main_page/network_container_screen.h"
#include "shell/app_contexts.h"
#include "shell/navigator.h"
#include "shell/route.h"

#include <QPointer>

Route *StartScreenPlaceholder::makeRoute(bool wasRemovedFromNetwork)
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Loading"), QStringLiteral("StartScreenPlaceholderView")),
                     new StartScreenPlaceholder(wasRemovedFromNetwork));
}

void StartScreenPlaceholder::onMounted()
{
    AppContexts::setLastBuildContext(this);
    // The replace is posted rather than run inside onMounted; QPointer and the checks skip it once
    // the screen is deleted, unmounted or without a route.
    QPointer<StartScreenPlaceholder> self(this);
    zelvo::scheduler().post([self] {
        if (self && self->mounted() && self->route())
            Navigator::instance().replace(self->route(), NetworkContainerScreen::makeRoute());
    });
}
