/*
 * Lists a fixed table of help videos, each a translation key paired with a video type, and pushes
 * the player for the one tapped. The view gets each entry with its index, and openEntry maps an
 * index back to the table; an index outside it does nothing.
 */
#include "screens/notifications/faq_videos_screen.h"

#include "shell/app_contexts.h"
#include "shell/navigator.h"
#include "shell/route.h"

const QList<FaqVideosScreen::Entry> &FaqVideosScreen::videoEntries()
{
    static const QList<Entry> entries = {
        {QStringLiteral("why_is_zelvo_mesh_different"), PromoVideoType::different},
        {QStringLiteral("how_to_use_zelvo_vpn"), PromoVideoType::connected},
        {QStringLiteral("zelvo_mesh_in_detail"), PromoVideoType::zelvodetails},
    };
    return entries;
}

Route *FaqVideosScreen::makeRoute()
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Notifications"), QStringLiteral("FaqVideosScreenView")),
                     new FaqVideosScreen);
}

QVariantList FaqVideosScreen::entries() const
{
    QVariantList out;
    for (qsizetype i = 0; i < videoEntries().size(); ++i)
        out << QVariantMap{{QStringLiteral("textKey"), videoEntries()[i].textKey}, {QStringLiteral("index"), int(i)}};
    return out;
}

void FaqVideosScreen::openVideo(PromoVideoType type)
{
    // The player goes over the last built screen, so a tap while none is mounted is dropped.
    if (!isMounted(AppContexts::lastBuildContext()))
        return;
    Navigator::instance().push(PromoVideoPlayer::makeRoute(type));
}

void FaqVideosScreen::openEntry(int index)
{
    if (index >= 0 && index < videoEntries().size())
        openVideo(videoEntries()[index].video);
}
