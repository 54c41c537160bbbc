/*
 * Encodes a QImage as an 8-bit RGBA PNG with libpng, writing through a QFile. writePng converts
 * the image, opens the file and creates the libpng structures; encode registers writeTo as
 * libpng's output callback and streams the rows. A libpng error, including a short write in
 * writeTo, jumps back to encode's setjmp so it returns false, and writePng frees the structures on
 * every path.
 */
#include "png_file.h"

#include <QFile>
#include <png.h>

namespace gallery {

namespace {

// A short write calls png_error, which does not return but jumps back to the setjmp in encode.
void writeTo(png_structp png, png_bytep data, png_size_t size)
{
    auto *file = static_cast<QFile *>(png_get_io_ptr(png));
    if (file->write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        png_error(png, "write failed");
}

// Does nothing; the QFile is flushed once at the end of writePng.
void flush(png_structp) {}

// Its own function: nothing with a destructor may live in a frame that longjmp leaves.
bool encode(png_structp png, png_infop info, QFile &file, const QImage &rows)
{
    // Returns nonzero only when reached again by a longjmp from a libpng error.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &file, writeTo, flush);
    // Format_RGBA8888 lays each scanline out as R, G, B, A bytes, width times four, which matches
    // PNG_COLOR_TYPE_RGB_ALPHA at 8 bits, so rows are handed over unchanged.
    png_set_IHDR(png, info, png_uint_32(rows.width()), png_uint_32(rows.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, rows.constScanLine(y));
    png_write_end(png, info);
    return true;
}

} // namespace

bool writePng(const QImage &image, const QString &file)
{
    if (image.isNull())
        return false;
    // Straight (not premultiplied) RGBA, byte by byte as PNG stores it.
    const QImage rows = image.convertToFormat(QImage::Format_RGBA8888);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info && encode(png, info, out, rows);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // The flush result counts, so buffered bytes that fail to reach the file still make the call
    // return false.
    return written && out.flush();
}

} // namespace gallery
