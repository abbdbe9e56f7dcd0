/*
 * Paints a computed frame: first the bottom layer, then the canvas shapes in their order.
 * Neighbouring large halos are gathered into a run and drawn through one small overlay, and the
 * other shapes are drawn one by one. Both ways end in paintHalo, which stretches a cached sprite.
 * The mesh image, the overlay and the sprites are kept between calls to save work, so one painter
 * object can't serve two threads at once.
 */
#include "CasePainter.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <backdrop/MeshGradient.h>
#include <cmath>
#include <limits>

namespace {

// Enough sprites for every colour a few themes use; embers shade continuously, so their
// colours are rounded (invisibly, in a faint halo) to keep the set small.
constexpr qsizetype spriteLimit = 512;

// Halos at least this large (device pixels) go through the small overlay, drawn at a
// quarter of the resolution, or an eighth when all of them are four times larger: either
// way each halo keeps a radius of at least eight overlay pixels of soft ramp.
constexpr double overlayRadius = 32;

// The opacity replaces the colour's own alpha, it isn't multiplied with it.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

// Sample the mesh about every 20 device pixels: the surface is smooth, and the small image
// is interpolated again when it is stretched.
QSize meshSampleSize(QSizeF deviceSize) {
    // A 1280 x 720 area gives 64 columns and 36 rows. The limits keep tiny areas smooth and huge
    // ones cheap, and the max below avoids dividing by a zero width.
    const int columns = std::clamp(int(std::lround(deviceSize.width() / 20)), 12, 64);
    const double aspect = deviceSize.height() / std::max(1.0, deviceSize.width());
    const int rows = std::clamp(int(std::lround(columns * aspect)), 12, 64);
    return {columns, rows};
}

// Stretching works in device pixels, so it needs a transform without rotation or shear.
bool canStretch(const QPainter& painter) {
    // QTransform orders its types by complexity, so this accepts none, translation and scaling.
    return painter.transform().type() <= QTransform::TxScale;
}

bool isLargeHalo(const CasePrimitive& primitive, const QTransform& toDevice) {
    const auto* halo = std::get_if<Halo>(&primitive);
    // m11 and m22 are the horizontal and vertical scale as long as nothing is rotated, which the
    // caller checks first. A radius of 20 counts as large at a scale of 2, but not at 1.
    return halo && halo->radius * toDevice.m11() >= overlayRadius &&
           halo->radius * toDevice.m22() >= overlayRadius;
}

QRectF haloBounds(const Halo& halo) {
    return {halo.centre.x() - halo.radius, halo.centre.y() - halo.radius, 2 * halo.radius,
            2 * halo.radius};
}

} // namespace

void CasePainter::paint(QPainter& painter, const CaseFrame& frame, QSizeF size) {
    painter.save();
    const bool stretch = canStretch(painter);
    paintBottom(painter, stretch, frame.bottom, size);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QTransform toDevice = painter.transform();
    const auto end = frame.canvas.end();
    // A run holds only halos that follow each other directly, so no shape changes its place in the
    // stack. It contains at least the halo just tested, so the loop always advances.
    for (auto it = frame.canvas.begin(); it != end;) {
        if (stretch && isLargeHalo(*it, toDevice)) {
            const auto runEnd = std::find_if(
                it, end, [&](const CasePrimitive& p) { return !isLargeHalo(p, toDevice); });
            paintHaloRun(painter, it, runEnd);
            it = runEnd;
        } else {
            paintPrimitive(painter, *it);
            ++it;
        }
    }
    painter.restore();
}

void CasePainter::paintPrimitive(QPainter& painter, const CasePrimitive& primitive) {
    if (const auto* disc = std::get_if<Disc>(&primitive)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(disc->color, disc->opacity));
        painter.drawEllipse(disc->centre, disc->radius, disc->radius);
    } else if (const auto* halo = std::get_if<Halo>(&primitive)) {
        paintHalo(painter, *halo);
    } else if (const auto* oval = std::get_if<Oval>(&primitive)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(oval->color, oval->opacity));
        painter.drawEllipse(oval->rect);
    } else if (const auto* ring = std::get_if<Ring>(&primitive)) {
        painter.setPen(QPen(withOpacity(ring->color, ring->opacity), ring->width));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring->centre, ring->radius, ring->radius);
    } else if (const auto* strokes = std::get_if<Strokes>(&primitive)) {
        // Flat caps end each line exactly at its end points; square ones would lengthen it by half
        // the pen width at each end.
        painter.setPen(QPen(withOpacity(strokes->color, strokes->opacity), strokes->width,
                            Qt::SolidLine, Qt::FlatCap));
        painter.drawLines(strokes->lines.data(), strokes->count);
    }
}

void CasePainter::paintBottom(QPainter& painter, bool stretch, const BottomLayer& bottom,
                              QSizeF size) {
    const QRectF area(QPointF(0, 0), size);
    if (const auto* plain = std::get_if<CaseGradientLayer>(&bottom)) {
        QLinearGradient gradient(0, 0, 0, size.height());
        gradient.setColorAt(0, plain->top);
        gradient.setColorAt(1, plain->bottom);
        painter.fillRect(area, gradient);
        return;
    }
    const QRectF deviceArea = painter.transform().mapRect(area);
    const QSize samples = meshSampleSize(deviceArea.size());
    // The image is allocated again only when the sample count changes, not for each frame.
    if (m_mesh.size() != samples)
        m_mesh = QImage(samples, QImage::Format_RGB32);
    MeshGradient(std::get<MeshLayer>(bottom)).render(m_mesh);
    if (stretch) {
        // Rounding outwards to whole pixels covers edge pixels that the area only partly touches.
        m_stretcher.draw(painter, m_mesh, deviceArea.toAlignedRect());
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(area, m_mesh);
    }
}

void CasePainter::paintHalo(QPainter& painter, const Halo& halo) {
    const double peak = std::clamp(halo.stops[0], 0.0, 1.0);
    // This also protects the division by stops[0] below.
    if (!(peak > 0) || !(halo.radius > 0))
        return;
    const double deviceRadius = halo.radius * painter.transform().m11();
    // The size class sets the sprite's resolution, not the size drawn: a device radius of 8 uses
    // 16 pixels, 9 uses 64 and 33 uses 256.
    const int side = deviceRadius <= 8 ? 16 : deviceRadius <= 32 ? 64 : 256;
    const QImage& image = sprite(halo.color, halo.stops[1] / halo.stops[0], side);
    const double opacity = painter.opacity();
    // The sprite is opaque at its centre, so the halo's strength comes in here, on top of any
    // opacity the painter already has.
    painter.setOpacity(opacity * peak);
    painter.drawImage(haloBounds(halo), image);
    painter.setOpacity(opacity);
}

void CasePainter::paintHaloRun(QPainter& painter, std::vector<CasePrimitive>::const_iterator first,
                               std::vector<CasePrimitive>::const_iterator last) {
    const QTransform toDevice = painter.transform();
    const QRect device = toDevice.mapRect(QRectF(painter.window())).toAlignedRect();
    QRectF bounds;
    double smallest = std::numeric_limits<double>::infinity();
    for (auto it = first; it != last; ++it) {
        const Halo& halo = std::get<Halo>(*it);
        bounds |= toDevice.mapRect(haloBounds(halo));
        // The smallest halo decides for the whole run: with radii of 40 and 500 the reduction is
        // 4, which leaves the smaller one 10 overlay pixels.
        smallest = std::min({smallest, halo.radius * toDevice.m11(), halo.radius * toDevice.m22()});
    }
    const int overlayReduction = smallest >= 4 * overlayRadius ? 8 : 4;
    const QRect area = bounds.toAlignedRect().intersected(device);
    // Nothing of the run is visible. Returning here also keeps the scale below from dividing by
    // zero.
    if (area.isEmpty())
        return;
    // Rounds up, so a width of 1001 at a reduction of 4 becomes 251.
    const QSize small((area.width() + overlayReduction - 1) / overlayReduction,
                      (area.height() + overlayReduction - 1) / overlayReduction);
    if (m_overlay.size() != small)
        m_overlay = QImage(small, QImage::Format_ARGB32_Premultiplied);
    // The image still holds the run drawn before, so it must be cleared.
    m_overlay.fill(Qt::transparent);
    QPainter overlay(&m_overlay);
    overlay.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The steps apply to a point in reverse order: to device pixels, then relative to the area's
    // corner, then shrunk. The scale uses the rounded size, so the overlay matches the area
    // exactly.
    overlay.scale(double(small.width()) / area.width(), double(small.height()) / area.height());
    overlay.translate(-area.topLeft());
    overlay.setTransform(toDevice, true);
    for (auto it = first; it != last; ++it)
        paintHalo(overlay, std::get<Halo>(*it));
    // Painting on the image has to end before it is read as a source.
    overlay.end();
    m_stretcher.draw(painter, m_overlay, area);
}

// The returned reference points into the cache and is good only until the next call, which may
// clear or rearrange it.
const QImage& CasePainter::sprite(const QColor& color, double falloff, int side) {
    // Dropping the two lowest bits of each channel lets close colours share a sprite: FF8F13
    // becomes FC8C10. The mask removes the alpha too.
    const QRgb rgb = color.rgb() & 0xFCFCFC;
    const int middle = std::clamp(int(std::lround(falloff * 100)), 0, 100);
    // The parts can't overlap: colour in bits 0 to 23, the middle stop (at most 100) from bit 32,
    // the side from bit 40.
    const quint64 key = quint64(rgb) | quint64(middle) << 32 | quint64(side) << 40;
    if (const auto found = m_sprites.constFind(key); found != m_sprites.cend())
        return *found;
    // The whole cache is dropped instead of single entries; sprites still in use are rebuilt when
    // next asked for.
    if (m_sprites.size() >= spriteLimit)
        m_sprites.clear();

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter spritePainter(&image);
    const QColor base = QColor::fromRgb(rgb);
    // The gradient reaches zero at the middle of each side, so the corners stay transparent and no
    // square edge shows.
    QRadialGradient gradient(side / 2.0, side / 2.0, side / 2.0);
    gradient.setColorAt(0, base);
    gradient.setColorAt(0.5, withOpacity(base, middle / 100.0));
    gradient.setColorAt(1, withOpacity(base, 0));
    spritePainter.fillRect(image.rect(), gradient);
    spritePainter.end();
    return *m_sprites.insert(key, image);
}
