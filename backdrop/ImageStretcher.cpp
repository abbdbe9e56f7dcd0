/*
 * Stretches an image in two passes. Each source row is first widened to the target width and kept
 * in m_wideRows; then neighbouring wide rows are mixed into bands that the painter draws unscaled.
 * fillBand() reads what prepare() left behind, so draw() calls prepare() first.
 */
#include "ImageStretcher.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int bandRows = 32;

} // namespace

// Where destination pixel centre i falls between source pixels; the edges are held.
ImageStretcher::Sample ImageStretcher::samplePosition(int i, int destination, int source) {
    // A lone pixel has no neighbour, and the limit of source - 2 below would be negative.
    if (source < 2)
        return {0, 0};
    // Stretching 4 pixels to 8, i = 3 gives 3.5 * 4 / 8 - 0.5 = 1.25, so index 1 and weight 64; i
    // = 0 gives -0.25, held at 0.
    const double position = (i + 0.5) * source / destination - 0.5;
    const double clamped = std::clamp(position, 0.0, double(source - 1));
    // At the far edge this yields the last pixel but one with weight 256, so index + 1 stays
    // inside the image.
    const int index = std::min(int(clamped), source - 2);
    return {index, unsigned(std::lround((clamped - index) * 256))};
}

void ImageStretcher::prepare(const QImage& source, QSize area) {
    const int sw = source.width();
    const int dw = area.width();
    m_columns.resize(std::size_t(dw));
    for (int x = 0; x < dw; ++x)
        m_columns[std::size_t(x)] = samplePosition(x, dw, sw);
    const int step = sw > 1 ? 4 : 0;
    m_wideRows.resize(std::size_t(source.height()) * std::size_t(dw) * 4);
    for (int row = 0; row < source.height(); ++row) {
        const uchar* pixels = source.constScanLine(row);
        std::uint16_t* __restrict wide = m_wideRows.data() + std::size_t(row) * std::size_t(dw) * 4;
        for (int x = 0; x < dw; ++x) {
            const Sample s = m_columns[std::size_t(x)];
            const uchar* left = pixels + std::ptrdiff_t{4} * s.index;
            const uchar* right = left + step;
            const unsigned keep = 256 - s.weight;
            // The two weights sum to 256, so adding 128 before the shift rounds to nearest and the
            // result stays a byte value.
            for (int c = 0; c < 4; ++c)
                wide[4 * x + c] = std::uint16_t((left[c] * keep + right[c] * s.weight + 128) >> 8);
        }
    }
}

void ImageStretcher::fillBand(int firstRow, int rows, QSize area, int sourceHeight) {
    const std::size_t channels = std::size_t(area.width()) * 4;
    for (int y = 0; y < rows; ++y) {
        const Sample s = samplePosition(firstRow + y, area.height(), sourceHeight);
        const std::uint16_t* __restrict top = m_wideRows.data() + std::size_t(s.index) * channels;
        const std::uint16_t* __restrict bottom = sourceHeight > 1 ? top + channels : top;
        uchar* __restrict out = m_band.scanLine(y);
        const std::uint16_t w = std::uint16_t(s.weight);
        // The largest sum below is 255 * 256 + 128 = 65408, which still fits in sixteen bits.
        const std::uint16_t keep = std::uint16_t(256 - s.weight);
        // Sixteen-bit arithmetic throughout, so the compiler can do many channels at once.
        for (std::size_t i = 0; i < channels; ++i)
            out[i] = uchar(std::uint16_t(top[i] * keep + bottom[i] * w + 128) >> 8);
    }
}

void ImageStretcher::draw(QPainter& painter, const QImage& source, QRect area) {
    if (area.isEmpty() || source.isNull())
        return;
    const QImage::Format format = source.format() == QImage::Format_RGB32
                                      ? QImage::Format_RGB32
                                      : QImage::Format_ARGB32_Premultiplied;
    const QImage input = source.format() == format ? source : source.convertToFormat(format);
    prepare(input, area.size());
    if (m_band.width() != area.width() || m_band.format() != format)
        m_band = QImage(area.width(), bandRows, format);

    painter.save();
    // The area is in device pixels, so the caller's transform must not apply; restore() brings it
    // back.
    painter.resetTransform();
    for (int first = 0; first < area.height(); first += bandRows) {
        const int rows = std::min(bandRows, area.height() - first);
        fillBand(first, rows, area.size(), input.height());
        // The last band may be shorter: 600 rows end with 24, and the older rows below them in
        // m_band are left out.
        painter.drawImage(QPoint(area.left(), area.top() + first), m_band,
                          QRect(0, 0, area.width(), rows));
    }
    painter.restore();
}
