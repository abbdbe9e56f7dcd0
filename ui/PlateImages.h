#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QVariantList>
#include <functional>
#include <utility>

class QQuickWindow;

// What a panel plate's picture depends on.
struct PlateLook {
    QSizeF size;
    qreal scale = 1; // device pixels per point
    QVariantList colors;
    QColor edge;
    qreal cornerRadius = 12;

    bool operator==(const PlateLook&) const = default;
};

// The plate pictures one window has drawn lately, so that a list of equal plates, such as
// the product modules, draws the picture once rather than once per module and theme switch.
// Belongs to its window; used while the window's scene is synchronised.
class PlateImages : public QObject {
    Q_OBJECT

public:
    // The window's pictures, made the first time a plate asks.
    static PlateImages* of(QQuickWindow* window);

    // The picture for the look: the one drawn before, or what draw makes now.
    QImage picture(const PlateLook& look, const std::function<QImage(const PlateLook&)>& draw);

private:
    using QObject::QObject;

    // Most recently used first.
    QList<std::pair<PlateLook, QImage>> m_recent;
};
