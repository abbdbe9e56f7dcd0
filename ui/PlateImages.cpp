#include <QImage>
#include <QQuickWindow>
#include <QSGTexture>
#include <ui/PlateImages.h>

namespace {

// A window shows a few kinds of plate at a time (modules of one or two heights, the start
// bar, a message or question panel); old sizes fall out as the window is resized.
constexpr qsizetype kept = 8;

} // namespace

PlateImages::PlateImages(QQuickWindow* window) : QObject(window), m_window(window) {
    // The textures belong to the scene graph and go with it.
    connect(
        window, &QQuickWindow::sceneGraphInvalidated, this, [this] { m_recent.clear(); },
        Qt::DirectConnection);
}

PlateImages* PlateImages::of(QQuickWindow* window) {
    if (window == nullptr) {
        return nullptr;
    }
    if (auto* found = window->findChild<PlateImages*>(QString(), Qt::FindDirectChildrenOnly)) {
        return found;
    }
    return new PlateImages(window);
}

std::shared_ptr<QSGTexture>
PlateImages::texture(const PlateLook& look, const std::function<QImage(const PlateLook&)>& draw) {
    for (qsizetype i = 0; i < m_recent.size(); ++i) {
        if (m_recent[i].first == look) {
            m_recent.move(i, 0);
            return m_recent.first().second;
        }
    }
    std::shared_ptr<QSGTexture> made(m_window->createTextureFromImage(draw(look)));
    // Another theme redraws every plate, so pictures in other colours are not asked for
    // again until the user switches back; they would only hold memory.
    m_recent.removeIf([&look](const std::pair<PlateLook, std::shared_ptr<QSGTexture>>& entry) {
        return entry.first.colors != look.colors || entry.first.edge != look.edge;
    });
    m_recent.prepend({look, made});
    if (m_recent.size() > kept) {
        m_recent.removeLast();
    }
    return made;
}
