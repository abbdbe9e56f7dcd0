#pragma once

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <array>
#include <variant>

// The shapes a backdrop frame is made of. Colours are opaque; the opacity is kept apart.

// A filled circle.
struct Disc {
    QPointF centre;
    double radius = 0;
    QColor color;
    double opacity = 0;

    bool operator==(const Disc&) const = default;
};

// A circle filled with a radial gradient of one colour whose three evenly spaced stops
// (centre, half the radius, rim) have the given opacities.
struct Halo {
    QPointF centre;
    double radius = 0;
    QColor color;
    std::array<double, 3> stops{};

    bool operator==(const Halo&) const = default;
};

// A filled ellipse inside `rect`.
struct Oval {
    QRectF rect;
    QColor color;
    double opacity = 0;

    bool operator==(const Oval&) const = default;
};

// A stroked circle.
struct Ring {
    QPointF centre;
    double radius = 0;
    QColor color;
    double opacity = 0;
    double width = 0;

    bool operator==(const Ring&) const = default;
};

// One or two lines stroked together (a cross counts once, so its middle is not doubled).
struct Strokes {
    std::array<QLineF, 2> lines;
    int count = 0;
    QColor color;
    double opacity = 0;
    double width = 0;

    bool operator==(const Strokes&) const = default;
};

using CasePrimitive = std::variant<Disc, Halo, Oval, Ring, Strokes>;
