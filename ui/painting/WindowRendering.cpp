#include "WindowRendering.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

namespace WindowRendering {

void choose() {
#if defined(Q_OS_LINUX)
    // The window is pictures, text and flat shapes at a modest size, which Qt's software
    // renderer draws at full frame rate with only the changed parts redrawn. Bringing up
    // OpenGL instead costs about a hundred megabytes and a quarter of a second before the
    // first frame, and where there is no graphics processor its rasteriser runs on the
    // processor all the same.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") &&
        qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
#endif
}

} // namespace WindowRendering
