/*
 * Paints a rounded shape with a diagonal gradient. The setters store a changed value, signal it
 * and request a repaint; paint then builds the outline and the gradient afresh from what is
 * stored.
 */
#include "DiagonalFill.h"

#include "PanelPainting.h"

#include <QPainter>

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
    // Without an area or colours nothing is painted, and the item stays transparent.
    if (frame.isEmpty() || m_colors.isEmpty()) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(PanelPainting::roundedOutline(frame, m_cornerRadius),
                      PanelPainting::diagonalGradient(frame, m_colors));
}
