#pragma once
// The list of help videos; a tap plays the chosen one in the help-video player.

#include "screens/help_video/promo_video_player.h"
#include "shell/screen_state.h"

#include <QList>
#include <QString>
#include <QVariantList>

class FaqVideosScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    // Each entry: {"textKey": its translation key, "index": its place in videoEntries()}.
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)

public:
    struct Entry {
        QString textKey;
        PromoVideoType video;
    };
    static const QList<Entry> &videoEntries();

    static Route *makeRoute();

    QVariantList entries() const;

    // Pushes the player over the last built screen; nothing without one.
    void openVideo(PromoVideoType type);
    // The view's tap on the entry at `index`.
    Q_INVOKABLE void openEntry(int index);
};
