#pragma once
// Images of asset files drawn at the requested size, optionally tinted (every opaque pixel takes
// the colour): image://tinted/<AARRGGBB or "none">/<file URL>.

#include <QQuickImageProvider>

class TintedImageProvider final : public QQuickImageProvider {
public:
    TintedImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
