/*
 * Turns a theme, a size and a time into the list of shapes for one picture. The frame function
 * picks the bottom layer, then appends stars, glows and the theme's effects to one canvas, in the
 * order they are painted over each other. Random places come from generators seeded anew on each
 * call, so a star stays where it was in the frame before.
 */
#include "CaseDrawing.h"

#include <algorithm>
#include <backdrop/Xorshift.h>
#include <cmath>
#include <numbers>
#include <themes/HexColor.h>

namespace CaseDrawing {

namespace {

constexpr std::array<MeshPoint, 9> regularGrid{{
    {0, 0},
    {0.5f, 0},
    {1, 0},
    {0, 0.5f},
    {0.5f, 0.5f},
    {1, 0.5f},
    {0, 1},
    {0.5f, 1},
    {1, 1},
}};

const std::array<QColor, 3>& starColors() {
    static const std::array<QColor, 3> colors{QColor::fromRgbF(1, 1, 1),
                                              QColor::fromRgbF(0.8f, 0.88f, 1.0f),
                                              QColor::fromRgbF(1.0f, 0.92f, 0.8f)};
    return colors;
}

} // namespace

// std::fmod keeps the sign of v, so a negative remainder is moved up by m: wrap(-3, 10) gives 7.
// It needs m > 0.
double wrap(double v, double m) {
    const double r = std::fmod(v, m);
    return r < 0 ? r + m : r;
}

void softHalo(Canvas& canvas, QPointF centre, double radius, double strength, const QColor& color) {
    // Written as negated comparisons so that a NaN is rejected too. A strength of 0.003 is less
    // than one step of an 8-bit channel.
    if (!(strength > 0.003) || !(radius > 0))
        return;
    const double peak = std::min(1.0, strength);
    canvas.push_back(Halo{centre, radius, color, {peak, peak * 0.36, 0}});
}

std::array<MeshPoint, 9> points(std::optional<double> time, double flow) {
    if (!time || !(flow > 0))
        return regularGrid;
    // T is 2 pi times the seconds, so sin(T / 29) repeats every 29 s. The divisors differ, which
    // keeps the points from moving in step.
    const double T = (*time + *time) * std::numbers::pi;
    const float F = float(flow);
    const float a = 0.15f * F;
    const float b = 0.13f * F;
    const float c = 0.17f * F;
    // Each sine is rounded to single precision before it is scaled and moved.
    const auto moved = [](float amplitude, double angle) {
        return 0.5f + amplitude * float(std::sin(angle));
    };
    // Corners stay fixed and edge points slide along their own edge, so the mesh keeps covering
    // the whole area. With a flow of 1 the top middle point moves between 0.35 and 0.65.
    return {{
        {0, 0},
        {moved(a, T / 29), 0},
        {1, 0},
        {0, moved(b, T / 37 + 1.1)},
        {moved(c, T / 19 + 2.3), moved(a, T / 23 + 0.7)},
        {1, moved(b, T / 31 + 3.9)},
        {0, 1},
        {moved(a, T / 41 + 5.2), 1},
        {1, 1},
    }};
}

BottomLayer gradient(const OstrelTheme& theme, std::optional<double> time) {
    const QStringList& mesh = theme.backdrop.mesh;
    if (mesh.size() != 9)
        return CaseGradientLayer{colorFromHex(theme.colors.caseTop),
                                 colorFromHex(theme.colors.caseBottom)};
    MeshLayer layer{points(time, theme.backdrop.flow), {}};
    std::transform(mesh.begin(), mesh.end(), layer.colors.begin(),
                   [](const QString& text) { return colorFromHex(text); });
    return layer;
}

void starField(Canvas& canvas, QSizeF size, qint64 count) {
    // The fixed seed and four draws per star keep every star in place; a larger count adds stars
    // after the same first ones.
    Xorshift random{0x432B48B8CE5DEDBF};
    for (qint64 star = 0; star < count; ++star) {
        const double u1 = random.unit();
        const double u2 = random.unit();
        const double u3 = random.unit();
        const double u4 = random.unit();
        // The power crowds stars towards the top: u2 = 0.5 lands at about 0.31 of the height.
        const QPointF centre(u1 * size.width(), std::pow(u2, 1.7) * size.height());
        const double z = std::pow(u3, 3.2); // most stars are small
        // The remainder keeps the index within the three colours even if u4 * 3 reached 3.
        const QColor& color = starColors()[std::size_t(std::trunc(u4 * 3)) % 3];
        const double radius = z * 1.1 + 0.35;
        if (z > 0.55 && 4 * radius > 0)
            canvas.push_back(Halo{centre, 4 * radius, color, {0.2, 0.072, 0}});
        canvas.push_back(Disc{centre, radius, color, z * 0.5 + 0.25});
    }
}

void glows(Canvas& canvas, const OstrelTheme& theme, QSizeF size, std::optional<double> time) {
    const QList<OstrelTheme::Glow>& list = theme.backdrop.glows;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const OstrelTheme::Glow& glow = list.at(i);
        // Each glow has its own phase and speed: the first breathes in about 37 s, the second in
        // about 30 s. Without a time all rest at 0.6.
        const double breath =
            time ? std::sin(double(i) * 1.9 + (double(i) * 0.04 + 0.17) * *time) * 0.5 + 0.5 : 0.6;
        // With strength 0.5 and breathes 0.4 the opacity swings between 0.3 and 0.5.
        const double opacity = glow.strength * (1 - glow.breathes * (1 - breath));
        if (!(opacity > 0.003))
            continue;
        const double radius = glow.radius * size.height();
        if (!(radius > 0))
            continue;
        const double peak = std::min(1.0, opacity);
        canvas.push_back(Halo{QPointF(glow.x * size.width(), glow.y * size.height()),
                              radius,
                              colorFromHex(glow.color),
                              {peak, peak * 0.36, 0}});
    }
}

void frame(CaseFrame& frame, const OstrelTheme& theme, QSizeF size, std::optional<double> time) {
    frame.bottom = gradient(theme, time);
    // Clearing keeps the vector's capacity, so later frames seldom allocate.
    frame.canvas.clear();
    if (theme.backdrop.stars > 0)
        starField(frame.canvas, size, theme.backdrop.stars);
    glows(frame.canvas, theme, size, time);
    const double effectTime = time.value_or(stillTime);
    for (const QString& name : theme.backdrop.motions)
        motion(name, theme, frame.canvas, size, effectTime);
}

CaseFrame frame(const OstrelTheme& theme, QSizeF size, std::optional<double> time) {
    CaseFrame result;
    frame(result, theme, size, time);
    return result;
}

} // namespace CaseDrawing
