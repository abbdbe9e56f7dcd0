#pragma once

#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QTransform>
#include <backdrop/CaseFrame.h>
#include <backdrop/ImageStretcher.h>

class QPainter;

// Draws a computed backdrop frame with QPainter, fast enough for 20 frames a second on a
// large window without a GPU:
// - gradient-filled circles are slow to rasterise one by one, so halos are drawn from small
//   pre-rendered sprites (per colour and size class) stretched over the halo with its
//   opacity; the sprites depend only on colour and size, never on where or when;
// - the two layers that cover much of the window, the mesh and runs of large halos (the
//   glows), are smooth, so they are drawn small and stretched over the window in one pass
//   (unless the painter rotates or shears, when they go through QPainter's own scaling).
class CasePainter {
public:
    void paint(QPainter& painter, const CaseFrame& frame, QSizeF size);

private:
    void paintBottom(QPainter& painter, bool stretch, const BottomLayer& bottom, QSizeF size);
    void paintPrimitive(QPainter& painter, const CasePrimitive& primitive);
    void paintHalo(QPainter& painter, const Halo& halo);
    // Draws the large halos [first, last) through one small overlay stretched over them.
    void paintHaloRun(QPainter& painter, std::vector<CasePrimitive>::const_iterator first,
                      std::vector<CasePrimitive>::const_iterator last);
    const QImage& sprite(const QColor& color, double falloff, int side);

    QImage m_mesh;
    QImage m_overlay;
    ImageStretcher m_stretcher;
    QHash<quint64, QImage> m_sprites;
};
