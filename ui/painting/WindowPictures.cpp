#include "WindowPictures.h"

#include <QQuickWindow>

namespace {

// Another theme redraws every plate, so plates in other colours are not asked for again
// until the user switches back; they would only hold memory.
bool otherColours(const PlateLook& kept, const PlateLook& made) {
    return kept.colors != made.colors || kept.edge != made.edge;
}

} // namespace

// A window shows a few kinds of plate at a time (modules of one or two heights, the start
// bar, a message or question panel); old sizes fall out as the window is resized. Soft
// shapes come in a few dozen sizes and colours per theme (the shadows of each kind of key,
// the glows of lamps and tiles), all small; the dots look the same in every row.
WindowPictures::WindowPictures(QQuickWindow* window)
    : QObject(window), plates(8, otherColours), softShapes(48), dotGrids(2) {
    // The textures belong to the scene graph and go with it.
    connect(
        window, &QQuickWindow::sceneGraphInvalidated, this,
        [this] {
            plates.clear();
            softShapes.clear();
            dotGrids.clear();
        },
        Qt::DirectConnection);
}

WindowPictures* WindowPictures::of(QQuickWindow* window) {
    if (window == nullptr) {
        return nullptr;
    }
    if (auto* found = window->findChild<WindowPictures*>(QString(), Qt::FindDirectChildrenOnly)) {
        return found;
    }
    return new WindowPictures(window);
}
