#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QVariantList>
#include <functional>
#include <memory>
#include <utility>

class QImage;
class QQuickWindow;
class QSGTexture;

// What a panel plate's picture depends on.
struct PlateLook {
    QSizeF size;
    qreal scale = 1; // device pixels per point
    QVariantList colors;
    QColor edge;
    qreal cornerRadius = 12;

    bool operator==(const PlateLook&) const = default;
};

// The plate pictures one window has drawn lately, as textures, so that a list of equal
// plates, such as the product modules, draws and uploads the picture once and shares it
// rather than once per module and theme switch. Belongs to its window; used on the window's
// render thread while the scene is synchronised. A texture lives as long as the cache or a
// plate still holds it.
class PlateImages : public QObject {
    Q_OBJECT

public:
    // The window's pictures, made the first time a plate joins the window.
    static PlateImages* of(QQuickWindow* window);

    // The texture for the look: the one made before, or one from what draw makes now.
    std::shared_ptr<QSGTexture> texture(const PlateLook& look,
                                        const std::function<QImage(const PlateLook&)>& draw);

private:
    explicit PlateImages(QQuickWindow* window);

    QQuickWindow* m_window;
    // Most recently used first.
    QList<std::pair<PlateLook, std::shared_ptr<QSGTexture>>> m_recent;
};
