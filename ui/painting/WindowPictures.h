#pragma once

#include "PictureLooks.h"
#include "RecentPictures.h"

#include <QObject>

class QQuickWindow;

// The pictures one window's panel pieces share: plates, soft shapes and dot grids. Belongs
// to its window and is made the first time a piece joins it; the pieces use it on the
// render thread while the scene is synchronised.
class WindowPictures : public QObject {
    Q_OBJECT

public:
    static WindowPictures* of(QQuickWindow* window);

    RecentPictures<PlateLook> plates;
    RecentPictures<SoftLook> softShapes;
    RecentPictures<DotGridLook> dotGrids;

private:
    explicit WindowPictures(QQuickWindow* window);
};
