#pragma once
// A view test's picture, left in screenshots/ beside the binary for a person to look at. The
// including test defines ZELVO_SCREENSHOT_DIR. Written at zlib's fastest level (quality 80): the
// same pixels, in less time than the default level.

#include <QDir>
#include <QImage>
#include <QString>

namespace zelvo::test {

inline void saveReviewPicture(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
    image.save(QStringLiteral(ZELVO_SCREENSHOT_DIR "/") + name, "PNG", 80);
}

} // namespace zelvo::test
