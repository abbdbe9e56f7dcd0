#pragma once

#include <QImage>
#include <array>
#include <backdrop/CaseFrame.h>
#include <backdrop/Oklab.h>

// A smooth colour surface through the mesh's nine coloured points: a thin-plate spline per
// Oklab channel, which passes exactly through every point, bends as little as possible
// between them and copes with points in any position.
class MeshGradient {
public:
    explicit MeshGradient(const MeshLayer& mesh);

    // The colour at a point in unit coordinates.
    Oklab at(double x, double y) const;

    // Fills every pixel of `image` (Format_RGB32), sampling at pixel centres, so the image
    // can be stretched over the whole backdrop with smoothing.
    void render(QImage& image) const;

private:
    std::array<double, 9> m_x{};
    std::array<double, 9> m_y{};
    // Per channel: nine point weights, then the constant, x and y terms.
    std::array<std::array<double, 12>, 3> m_coefficients{};
};
