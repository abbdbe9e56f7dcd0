#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

class QPainter;

// Stretches a small image over a large area with bilinear filtering. The backdrop's
// full-window layers (the mesh and the glows) are smooth, so they are computed small and
// stretched; QPainter's general scaled drawing costs several times more per pixel. The
// stretched rows are made a band at a time and drawn 1:1, so QPainter still does the
// compositing. The buffers are kept, so frames of the same size allocate nothing.
class ImageStretcher {
public:
    // Draws `source` (RGB32 or premultiplied ARGB32) stretched over `area`, in the painter's
    // device pixels.
    void draw(QPainter& painter, const QImage& source, QRect area);

private:
    struct Sample {
        int index;       // the source pixel left of (or above) the sample point
        unsigned weight; // share of the next pixel, 0 to 256
    };

    static Sample samplePosition(int i, int destination, int source);
    void prepare(const QImage& source, QSize area);
    void fillBand(int firstRow, int rows, QSize area, int sourceHeight);

    std::vector<Sample> m_columns;
    std::vector<std::uint16_t> m_wideRows; // source rows stretched across, byte per channel
    QImage m_band;
};
