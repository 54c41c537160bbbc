/*
 * Checks that writePng round-trips: a premultiplied 37x5 image with a half-transparent bottom row
 * is written, read back by Qt and compared pixel for pixel, and a path inside a missing folder
 * must return false.
 */
#include "png_file.h"

#include <QColor>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(GalleryPngTest, APictureReadsBackPixelForPixelAndAnUnwritableFileFails)
{
    // Premultiplied, as a window's grab comes: colours of every channel, half-transparent ones too.
    QImage image(37, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 7, y * 50, 255 - x * 6, y == 4 ? 128 : 255));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(gallery::writePng(image, file));
    const QImage read(file);
    ASSERT_EQ(read.size(), image.size());
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));

    // The folder does not exist, so the QFile cannot open and writePng returns false.
    EXPECT_FALSE(gallery::writePng(image, dir.filePath(QStringLiteral("no-such-folder/shot.png"))));
}

} // namespace
