/*
 * Shows an image cropped to rounded corners. The full picture is loaded when the source changes,
 * and paint derives a copy of exactly the needed device pixels, which it reuses until the size,
 * the scale or the source changes.
 */
#include "RoundedPicture.h"

#include "PanelPainting.h"

#include <QPainter>
#include <QQuickWindow>

RoundedPicture::RoundedPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void RoundedPicture::setSource(const QString& source) {
    if (m_source == source) {
        return;
    }
    m_source = source;
    // A path that cannot be loaded leaves a null image, for which paint draws nothing.
    m_picture = QImage(source);
    // Without this the old picture would stay on show as long as the size matched.
    m_scaled = QImage();
    emit sourceChanged();
    update();
}

void RoundedPicture::setCornerRadius(qreal radius) {
    if (qFuzzyCompare(m_cornerRadius, radius)) {
        return;
    }
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void RoundedPicture::paint(QPainter* painter) {
    const QRectF frame(0, 0, width(), height());
    if (frame.isEmpty() || m_picture.isNull()) {
        return;
    }
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize device = PanelPainting::devicePixels(frame.size(), scale);
    if (m_scaled.isNull() || m_scaled.size() != device) {
        // A 200 by 100 picture for 50 by 50 pixels becomes 100 by 50, and the copy starts at x 25.
        const QImage covering =
            m_picture.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_scaled = covering.copy((covering.width() - device.width()) / 2,
                                 (covering.height() - device.height()) / 2, device.width(),
                                 device.height());
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(PanelPainting::roundedOutline(frame, m_cornerRadius));
    painter->drawImage(frame, m_scaled);
}
