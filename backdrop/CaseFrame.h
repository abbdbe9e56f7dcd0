#pragma once

#include <QColor>
#include <array>
#include <backdrop/CasePrimitive.h>
#include <variant>
#include <vector>

// A control point of the colour mesh in unit coordinates (0,0 top-left, 1,1 bottom-right).
struct MeshPoint {
    float x = 0;
    float y = 0;

    bool operator==(const MeshPoint&) const = default;
};

// The 3 x 3 colour mesh, points and colours row by row from the top-left.
struct MeshLayer {
    std::array<MeshPoint, 9> points;
    std::array<QColor, 9> colors;

    bool operator==(const MeshLayer&) const = default;
};

// The plain case: a vertical gradient from `top` to `bottom`.
struct CaseGradientLayer {
    QColor top;
    QColor bottom;

    bool operator==(const CaseGradientLayer&) const = default;
};

using BottomLayer = std::variant<MeshLayer, CaseGradientLayer>;

// Everything one still picture of the backdrop draws, bottom layer first.
struct CaseFrame {
    BottomLayer bottom;
    std::vector<CasePrimitive> canvas;

    bool operator==(const CaseFrame&) const = default;
};
