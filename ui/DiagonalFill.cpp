/*
 * Paints a rounded rectangle filled with a gradient that runs from the top left corner to the
 * bottom right. The setters ignore unchanged values, otherwise notify and ask for a repaint, and
 * paint builds gradient and outline afresh each time.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <ui/DiagonalFill.h>

DiagonalFill::DiagonalFill(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void DiagonalFill::setColors(const QVariantList& colors) {
    if (m_colors == colors) {
        return;
    }
    m_colors = colors;
    emit colorsChanged();
    update();
}

void DiagonalFill::setCornerRadius(qreal radius) {
    if (qFuzzyCompare(m_cornerRadius, radius)) {
        return;
    }
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void DiagonalFill::paint(QPainter* painter) {
    const QRectF frame(0, 0, width(), height());
    if (frame.isEmpty() || m_colors.isEmpty()) {
        return;
    }
    QLinearGradient fill(frame.topLeft(), frame.bottomRight());
    const auto count = m_colors.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Stops are spread evenly: three colours sit at 0, 0.5 and 1. A single colour takes 0,
        // which avoids dividing by zero.
        const qreal at = count == 1 ? 0.0 : qreal(i) / qreal(count - 1);
        fill.setColorAt(at, m_colors.at(i).value<QColor>());
    }
    QPainterPath outline;
    // At most half the shorter side: radius 12 on a 40 by 10 item becomes 5.
    const qreal radius = std::min({m_cornerRadius, frame.width() / 2, frame.height() / 2});
    outline.addRoundedRect(frame, radius, radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(outline, fill);
}
