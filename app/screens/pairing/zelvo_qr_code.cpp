/*
 * Turns a text into a QR module grid with libqrencode and paints it in a Qt Quick item. Setting
 * the text re-encodes at once into a per-side count and a row-by-row byte array. paint hands these
 * to paintModules together with the item's size. Setting the centre image loads it from its asset
 * path, and every setter that changes something schedules a repaint with update().
 */
#include "screens/pairing/zelvo_qr_code.h"

#include "shell/assets.h"

#include <QPainter>
#include <QPainterPath>
#include <qrencode.h>

#include <memory>

namespace {

struct Modules {
    // Modules per side; 0 when encoding failed, and dark then stays empty.
    int count = 0;
    QByteArray dark;
};

Modules encodeText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest version that fits; the unique_ptr frees the
    // result on every path out.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    Modules m;
    if (!code)
        return m;
    m.count = code->width;
    m.dark.resize(qsizetype(code->width) * code->width);
    for (qsizetype i = 0; i < m.dark.size(); ++i)
        m.dark[i] = char(code->data[i] & 1);
    return m;
}

// Each dark module is a disc; neighbouring dark modules are joined by a bar as wide as the disc,
// so runs of modules become rounded strokes.
void paintModules(QPainter &painter, const Modules &m, const QRectF &area, const QImage &centerImage, qreal imageScale)
{
    painter.fillRect(area, Qt::white);
    if (m.count == 0)
        return;
    // The grid is a square centred on the area and fitted to its shorter side: a 300×200 area with
    // 25 modules gives a unit of 8 and an origin x of 150 − 100 = 50.
    const qreal unit = std::min(area.width(), area.height()) / m.count;
    const QPointF origin(area.center().x() - unit * m.count / 2, area.center().y() - unit * m.count / 2);
    // Only the upper bounds are tested, because the loop looks only right and down.
    auto dark = [&m](int x, int y) { return x < m.count && y < m.count && m.dark[y * m.count + x] != 0; };
    QPainterPath path;
    // Winding fill keeps the overlaps of discs and bars filled; odd-even filling would cut holes
    // there.
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < m.count; ++y) {
        for (int x = 0; x < m.count; ++x) {
            if (!dark(x, y))
                continue;
            const QPointF cell(origin.x() + x * unit, origin.y() + y * unit);
            path.addEllipse(QRectF(cell, QSizeF(unit, unit)));
            if (dark(x + 1, y))
                path.addRect(QRectF(cell.x() + unit / 2, cell.y(), unit, unit));
            if (dark(x, y + 1))
                path.addRect(QRectF(cell.x(), cell.y() + unit / 2, unit, unit));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::black);
    if (!centerImage.isNull() && imageScale > 0) {
        // The image is a centred square of imageScale times the shorter side (0.2 by default),
        // drawn over the modules.
        const qreal side = std::min(area.width(), area.height()) * imageScale;
        const QRectF box(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, centerImage);
    }
}

} // namespace

ZelvoQrCode::ZelvoQrCode(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void ZelvoQrCode::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Encoded before textChanged, so moduleCount already reads the new count.
    encode();
    emit textChanged();
    update();
}

void ZelvoQrCode::setCenterImage(const QString &name)
{
    if (name == m_centerImageName)
        return;
    m_centerImageName = name;
    m_centerImage = name.isEmpty() ? QImage() : QImage(Assets::path(name));
    emit centerImageChanged();
    update();
}

void ZelvoQrCode::setCenterImageScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_centerImageScale))
        return;
    m_centerImageScale = scale;
    emit centerImageChanged();
    update();
}

void ZelvoQrCode::encode()
{
    const Modules m = encodeText(m_text);
    m_modules = m.count;
    m_dark = m.dark;
}

void ZelvoQrCode::paint(QPainter *painter)
{
    paintModules(*painter, Modules{m_modules, m_dark}, QRectF(0, 0, width(), height()), m_centerImage, m_centerImageScale);
}
