#pragma once
// A shot's picture as a PNG file, written fast: no filter on any row and zlib's fastest level.
// Qt's image writer tries every filter on every row, half as long again for files of about the
// same size on the gallery's flat screens. The pixels are the same (the format is lossless).

#include <QImage>
#include <QString>

namespace gallery {

// False when the file cannot be written.
bool writePng(const QImage &image, const QString &file);

} // namespace gallery
