/*
 * Geometry helpers shared by the painted items, each computed from its arguments alone.
 */
#include "PanelPainting.h"

#include <QColor>
#include <algorithm>
#include <cmath>

namespace PanelPainting {

QPainterPath roundedOutline(const QRectF& frame, qreal radius) {
    QPainterPath path;
    // A 100 by 20 frame asked for radius 12 gets 10; a negative radius gives square corners.
    const qreal r = std::max<qreal>(0, std::min({radius, frame.width() / 2, frame.height() / 2}));
    path.addRoundedRect(frame, r, r);
    return path;
}

QLinearGradient diagonalGradient(const QRectF& frame, const QVariantList& colors) {
    QLinearGradient gradient(frame.topLeft(), frame.bottomRight());
    const auto count = colors.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Three colours stop at 0, 0.5 and 1. A single colour is placed at 0, which avoids
        // dividing by zero.
        const qreal at = count == 1 ? 0.0 : qreal(i) / qreal(count - 1);
        gradient.setColorAt(at, colors.at(i).value<QColor>());
    }
    return gradient;
}

QSize devicePixels(QSizeF size, qreal scale) {
    return {int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))};
}

} // namespace PanelPainting
