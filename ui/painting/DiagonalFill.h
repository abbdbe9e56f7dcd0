#pragma once

#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQmlIntegration>

// A rounded rectangle filled with a gradient from its top-left to its bottom-right corner
// through `colors`, evenly spaced; painted without an offscreen mask pass.
class DiagonalFill : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY colorsChanged)
    Q_PROPERTY(
        qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit DiagonalFill(QQuickItem* parent = nullptr);

    QVariantList colors() const { return m_colors; }
    void setColors(const QVariantList& colors);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    void paint(QPainter* painter) override;

signals:
    void colorsChanged();
    void cornerRadiusChanged();

private:
    QVariantList m_colors;
    qreal m_cornerRadius = 0;
};
