#include "shell/tinted_image_provider.h"

#include <QColor>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

QImage TintedImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    const QString tint = id.left(slash);
    const QUrl url(id.mid(slash + 1));
    QImageReader reader(url.isLocalFile() ? url.toLocalFile() : url.toString());
    // Scaling is applied only when both requested dimensions are positive; otherwise the file's
    // own size is used.
    if (requestedSize.isValid() && !requestedSize.isEmpty())
        reader.setScaledSize(requestedSize);
    // A premultiplied format gives SourceIn the per-pixel alpha it keeps.
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    const QColor color(QLatin1Char('#') + tint);
    if (tint != QLatin1String("none") && color.isValid()) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn gives every pixel the colour at that pixel's own alpha, so the image's shape
        // and edges are kept.
        painter.fillRect(image.rect(), color);
    }
    // Reports the size after any scaling.
    if (size)
        *size = image.size();
    return image;
}
