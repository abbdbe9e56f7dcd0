/*
 * Draws the named particle effects of a theme. The motion function looks the name up in a table
 * and calls the matching effect with a Scene, and the effect appends its shapes to the canvas. No
 * particle is stored: each call seeds the generator with the effect's constant, or in glints with
 * the cycle number, draws the same properties again and computes each position directly from the
 * time. The order and number of random draws are therefore part of the picture, and a draw added,
 * removed or skipped moves every particle after it.
 */
#include "CaseDrawing.h"

#include <algorithm>
#include <backdrop/Xorshift.h>
#include <cmath>
#include <numbers>
#include <themes/HexColor.h>

using namespace Qt::StringLiterals;

namespace CaseDrawing {

namespace {

constexpr double pi = std::numbers::pi;

const QColor& white() {
    static const QColor color = QColor::fromRgbF(1, 1, 1);
    return color;
}

// Everything an effect draws with for one call.
struct Scene {
    // Both references are borrowed from the caller of motion and are valid for that one call.
    const OstrelTheme& theme;
    Canvas& canvas;
    // Width and height are above zero here, because motion returns early otherwise.
    double W;
    double H;
    double t;
};

// The two lengths are half lengths, measured from the centre to the end of an arm.
Strokes cross(QPointF centre, double across, double down, const QColor& color, double opacity,
              double width) {
    return {{QLineF(centre.x() - across, centre.y(), centre.x() + across, centre.y()),
             QLineF(centre.x(), centre.y() - down, centre.x(), centre.y() + down)},
            2,
            color,
            opacity,
            width};
}

void motes(const Scene& s) {
    const QColor K = colorFromHex(s.theme.palette.glow);
    Xorshift random{0x6BE3062F3862F449};
    // The field is 40 wider and higher than the canvas and shifted back by 20, so a mote jumps
    // from one side to the other while it is out of sight.
    const double wideW = s.W + 40;
    const double wideH = s.H + 40;
    for (int i = 0; i < 26; ++i) {
        const double x0 = random.unit() * wideW;
        const double y0 = random.unit() * wideH;
        const double size = (0.6 + 0.9 * random.unit()) * 1.4;
        const double drift = 0.6 + 0.8 * random.unit();
        const double phi = (0.08 + 0.12 * random.unit()) * s.t;
        const double theta = 6.3 * random.unit();
        const double tau = random.unit();
        // The sway is added before wrapping, so it can't carry a mote out of the field. With drift
        // 1 a mote moves 2 to the right and 4 up per second.
        const double x = wrap(16 * std::sin(phi + theta) + (2 * s.t * drift + x0), wideW) - 20;
        const double y =
            wrap(7 * std::sin(2 * theta + 1.7 * phi) + (y0 - 4 * s.t * drift), wideH) - 20;
        const double wave = std::sin(3 * theta + (0.5 + 0.8 * tau) * s.t) * 0.5 + 0.5;
        // Squaring makes the bright moments shorter than the dim ones; b stays between 0.5 and 1,
        // so a mote never goes out.
        const double b = wave * wave * 0.5 + 0.5;
        softHalo(s.canvas, {x, y}, 3.2 * size, 0.3 * b, K);
        s.canvas.push_back(Disc{{x, y}, 0.6 * size, K, 0.7 * b});
    }
}

struct SnowLayer {
    int flakes;
    double radiusMin, radiusMax;
    double speedMin, speedMax;
    double strength;
};

// Three depths, far to near: the later layers have fewer, larger, faster and stronger flakes and
// are painted over the earlier ones.
void snow(const Scene& s) {
    static constexpr std::array<SnowLayer, 3> layers{{
        {30, 0.5, 0.9, 8, 13, 0.4},
        {18, 0.9, 1.5, 15, 24, 0.6},
        {7, 1.6, 2.4, 26, 38, 0.75},
    }};
    // One generator serves all layers, so a changed flake count also rearranges the layers after
    // it.
    Xorshift random{0xB338013354BF9101};
    for (const SnowLayer& layer : layers) {
        for (int i = 0; i < layer.flakes; ++i) {
            const double v = layer.speedMin + random.unit() * (layer.speedMax - layer.speedMin);
            const double r = layer.radiusMin + random.unit() * (layer.radiusMax - layer.radiusMin);
            const double x0 = random.unit() * s.W;
            const double y0 = random.unit() * s.H;
            const double phi = 2 * pi * random.unit();
            const double sway = 0.4 + 0.4 * random.unit();
            // y runs from -5 to H + 5, which hides the jump back to the top. With H = 490 and v =
            // 10 a fall takes 50 s.
            const double y = wrap(v * s.t + y0, s.H + 10) - 5;
            const double x = x0 + (3 * r + 4) * std::sin(sway * s.t + phi);
            // The nearest layer starts at 1.6 and the middle one ends at 1.5, so this test gives
            // exactly the nearest flakes a soft edge.
            if (r < 1.6)
                s.canvas.push_back(Disc{{x, y}, 0.8 * r, white(), 0.8 * layer.strength});
            else
                softHalo(s.canvas, {x, y}, r, layer.strength, white());
        }
    }
}

void fireflies(const Scene& s) {
    const QColor K = colorFromHex(s.theme.colors.lampOn);
    Xorshift random{0x56E27EB562EDDF5D};
    for (int i = 0; i < 22; ++i) {
        const double u1 = random.unit();
        const double u2 = random.unit();
        const double theta = 6.3 * random.unit();
        const double u4 = random.unit();
        // A slow wander of up to 26 is overlaid with a quicker tremble of up to 3.
        const double x =
            (u1 * s.W + 26 * std::sin(0.21 * s.t + theta)) + 3 * std::sin(i + 0.9 * s.t);
        const double y = u2 * s.H + 18 * std::cos(1.7 * theta + 0.17 * s.t);
        const double b = std::sin((0.5 + 0.3 * u4) * s.t + theta);
        // A firefly is dark for about half of its cycle. Its four draws are already made, so
        // skipping it leaves the others in place.
        if (!(b > 0.05))
            continue;
        softHalo(s.canvas, {x, y}, 10, 0.45 * b, K);
        s.canvas.push_back(Disc{{x, y}, 1.4, K, 0.95 * b});
    }
}

void bubbles(const Scene& s) {
    Xorshift random{0x67B953E3EA64454F};
    for (int i = 0; i < 26; ++i) {
        const double x0 = random.unit() * s.W;
        const double v = 12 + 16 * random.unit();
        const double u3 = random.unit();
        // Squaring favours small bubbles: u3 = 0.5 gives a radius of 2.05, while the largest is
        // 4.6.
        const double r = 1.2 + 3.4 * u3 * u3;
        const double y0 = random.unit() * s.H;
        // The wrapped distance is subtracted, so bubbles rise, from 10 below the canvas to 10
        // above it.
        const double y = (s.H + 10) - wrap(v * s.t + y0, s.H + 20);
        const double x = x0 + 4 * std::sin(i + 1.6 * s.t);
        s.canvas.push_back(Ring{{x, y}, r, white(), 0.4, 0.7});
        s.canvas.push_back(
            Oval{QRectF(x - 0.45 * r, y - 0.55 * r, 0.5 * r, 0.4 * r), white(), 0.5});
    }
}

void embers(const Scene& s) {
    Xorshift random{0x206458DFCE07A897};
    for (int i = 0; i < 34; ++i) {
        const double x0 = random.unit() * s.W;
        const double v = 12 + 22 * random.unit();
        // Each ember climbs its own height, from 0.5 to 1.1 of the canvas, before it starts again
        // at the bottom.
        const double L = (0.5 + 0.6 * random.unit()) * s.H;
        const double offset = random.unit() * L;
        const double size = 0.7 + 1.2 * random.unit();
        const double u6 = random.unit();
        // p is the part of the climb done and q the part left. At p = 0.25, q = 0.75 gives green
        // 0.81 and blue 0.11; as q falls to 0 the ember reddens and fades out, so its restart
        // isn't seen.
        const double p = wrap(v * s.t + offset, L) / L;
        const double q = 1 - p;
        const double x = x0 + std::sin(0.9 * s.t + x0) * 10 * p; // the sway grows as it rises
        const double y = (s.H + 4) - L * p;
        const double a = std::sin((5 + 6 * u6) * s.t + x0) * 0.4 + 0.6;
        const QColor color = QColor::fromRgbF(1.0f, float(0.55 + 0.35 * q), float(0.15 * q));
        softHalo(s.canvas, {x, y}, 3 * size, 0.35 * q * a, color);
        s.canvas.push_back(Disc{{x, y}, size, color, 0.9 * q * a});
    }
}

void twinkle(const Scene& s) {
    Xorshift random{0x4BDEC55209529FC7};
    for (int i = 0; i < 14; ++i) {
        const double x = random.unit() * s.W;
        const double y = std::pow(random.unit(), 1.4) * s.H; // more of them near the top
        const double rate = 0.25 + 0.6 * random.unit();
        const double phase = 20 * random.unit();
        // The sixth power leaves a short flash: a sine of 0.5 gives 0.016 and is skipped below.
        // The clamp to 0 matters, since an even power would turn the negative half wave into a
        // second flash.
        const double k = std::pow(std::max(0.0, std::sin(rate * s.t + phase)), 6);
        if (!(k > 0.02))
            continue;
        const double m = 0.8 + 1.5 * k;
        softHalo(s.canvas, {x, y}, 3 * m, 0.35 * k, white());
        s.canvas.push_back(cross({x, y}, 2.6 * m, 2.6 * m, white(), 0.5 * k, 0.6));
        s.canvas.push_back(Disc{{x, y}, 0.5 * m, white(), 0.95 * k});
    }
}

void starWheel(const Scene& s) {
    static const QColor color = QColor::fromRgbF(0.92f, 0.94f, 1.0f);
    Xorshift random{0xAAE49C9CB8C2330D};
    for (int i = 0; i < 90; ++i) {
        const double rho = (0.4 + 1.6 * random.unit()) * s.H;
        // The whole wheel turns once in 900 s, around a point 0.3 H above the top edge.
        const double alpha = 2 * pi * random.unit() + 2 * pi * s.t / 900;
        const double u3 = random.unit();
        const double x = s.W / 2 + 1.4 * rho * std::cos(alpha);
        const double y = rho * std::sin(alpha) - 0.3 * s.H;
        // Many stars of the wheel lie outside the canvas. The margin of 4 exceeds the largest
        // radius of 1.6, so none vanishes while part of it shows.
        if (-4 < x && x < s.W + 4 && -4 < y && y < s.H + 4)
            s.canvas.push_back(Disc{{x, y}, 0.4 + 1.2 * u3 * u3 * u3, color, 0.5});
    }
}

struct RainLayer {
    int drops;
    double lengthMin, lengthMax;
    double speedMin, speedMax;
    double opacity;
    double width;
};

// Nearer layers have fewer drops, but longer, faster, wider and more opaque ones.
void rain(const Scene& s) {
    static constexpr std::array<RainLayer, 3> layers{{
        {34, 5, 10, 150, 210, 0.14, 0.5},
        {20, 10, 18, 250, 320, 0.26, 0.7},
        {9, 18, 28, 380, 480, 0.42, 0.9},
    }};
    const QColor glow = colorFromHex(s.theme.palette.glow);
    Xorshift random{0x36FBEFAA6FB125E3};
    for (const RainLayer& layer : layers) {
        for (int i = 0; i < layer.drops; ++i) {
            const double l = layer.lengthMin + random.unit() * (layer.lengthMax - layer.lengthMin);
            const double v = layer.speedMin + random.unit() * (layer.speedMax - layer.speedMin);
            // y is the upper end of the drop and runs from -l to H, so a drop enters and leaves
            // whole.
            const double y = wrap(v * s.t + random.unit() * (s.H + l), s.H + l) - l;
            // The shift by 0.16 per unit of y matches the slant of the stroke, so a drop travels
            // along its own line.
            const double x = random.unit() * (s.W + 40) - 0.16 * y;
            const QColor& color = random.unit() > 0.72 ? glow : white();
            s.canvas.push_back(Strokes{{QLineF(x, y, x - 0.16 * l, y + l), QLineF()},
                                       1,
                                       color,
                                       layer.opacity,
                                       layer.width});
        }
    }
}

void glints(const Scene& s) {
    const QColor K = colorFromHex(s.theme.palette.glow);
    for (int k = 0; k < 5; ++k) {
        // Periods run from 3.5 to 6.2 s. The fifth glint shares the first one's period but is
        // shifted in time.
        const double period = 3.5 + 0.9 * (k % 4);
        const double c = (s.t + 1.37 * k) / period;
        const double cycle = std::floor(c);
        const double f = c - cycle;
        // A new place every cycle: the cycle number picks the seed.
        const std::uint64_t n = std::uint64_t(std::fmod(std::max(cycle, 0.0), 100000.0));
        // Times before 2001 are clamped to cycle 0, as a negative double can't be converted to an
        // unsigned integer. The final | 1 keeps the seed from being zero.
        Xorshift random{((n + 500 + 31 * std::uint64_t(k)) * 0x9E3779B97F4A7C15ull) | 1};
        const double x = random.unit() * s.W;
        const double y = random.unit() * s.H;
        // The flash fills the first 35% of a cycle; after that w stays at 1, the sine is about 0
        // and nothing is drawn. For k = 0 and t = 8, f is 0.286, w 0.82 and beta 0.30, which gives
        // arms of 1.5.
        const double w = std::min(1.0, f / 0.35);
        const double flash = std::sin(pi * w);
        const double beta = flash * flash;
        if (!(beta > 0.02))
            continue;
        const double L = 5 * beta;
        s.canvas.push_back(cross({x, y}, L, 1.4 * L, K, 0.85 * beta, 0.8));
        softHalo(s.canvas, {x, y}, 1.2 * L, 0.5 * beta, K);
    }
}

using Effect = void (*)(const Scene&);

struct NamedEffect {
    QStringView name;
    Effect draw;
};

// A new effect needs a row here and a matching count: a left-over entry would have an empty name
// and a null function.
constexpr std::array<NamedEffect, 9> effects{{
    {u"motes", motes},
    {u"snow", snow},
    {u"fireflies", fireflies},
    {u"bubbles", bubbles},
    {u"embers", embers},
    {u"twinkle", twinkle},
    {u"starWheel", starWheel},
    {u"rain", rain},
    {u"glints", glints},
}};

} // namespace

void motion(QStringView name, const OstrelTheme& theme, Canvas& canvas, QSizeF size, double time) {
    // An empty canvas has nothing to show, and the embers' rise would divide by zero.
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    const auto found = std::find_if(effects.begin(), effects.end(),
                                    [&](const NamedEffect& effect) { return effect.name == name; });
    if (found != effects.end())
        found->draw(Scene{theme, canvas, size.width(), size.height(), time});
}

} // namespace CaseDrawing
