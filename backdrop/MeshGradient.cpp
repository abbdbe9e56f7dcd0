/*
 * Fits a smooth surface to nine coloured points and samples it. The constructor sets up one 12 by
 * 12 linear system whose three right-hand columns are the Oklab channels, solves them together and
 * keeps the coefficients. at() weighs the same twelve basis terms with them, and render() calls
 * at() for each pixel.
 */
#include "MeshGradient.h"

#include <cmath>
#include <utility>

namespace {

// The spline's radial kernel r² log r, written with the squared distance.
double kernel(double squaredDistance) {
    // With d = r², 0.5 * d * log(d) equals r² log r without a square root. Zero is handled apart
    // because 0 * log(0) would give NaN.
    return squaredDistance > 0 ? 0.5 * squaredDistance * std::log(squaredDistance) : 0.0;
}

using System = std::array<std::array<double, 15>, 12>; // 12 equations, 3 right-hand sides

// Gaussian elimination with partial pivoting; the right-hand sides become the solution.
void solve(System& m) {
    for (int column = 0; column < 12; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 12; ++row) {
            if (std::abs(m[row][column]) > std::abs(m[pivot][column]))
                pivot = row;
        }
        // The swap matters because the last three diagonal entries start at zero and the first
        // nine at just 1e-9.
        std::swap(m[column], m[pivot]);
        const double diagonal = m[column][column];
        if (diagonal == 0)
            continue; // cannot happen with the corners fixed; leave the term at zero
        // Rows above the pivot are cleared too, so no back substitution is needed, only the
        // division by the diagonal at the end.
        for (int row = 0; row < 12; ++row) {
            if (row == column || m[row][column] == 0)
                continue;
            const double factor = m[row][column] / diagonal;
            for (int k = column; k < 15; ++k)
                m[row][k] -= factor * m[column][k];
        }
    }
    for (int row = 0; row < 12; ++row) {
        const double diagonal = m[row][row];
        for (int k = 12; k < 15; ++k)
            m[row][k] = diagonal == 0 ? 0 : m[row][k] / diagonal;
    }
}

} // namespace

MeshGradient::MeshGradient(const MeshLayer& mesh) {
    // A whisper of smoothing keeps the system solvable when two points meet.
    constexpr double regularisation = 1e-9;
    System system{};
    for (int i = 0; i < 9; ++i) {
        m_x[i] = mesh.points[i].x;
        m_y[i] = mesh.points[i].y;
    }
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 9; ++j) {
            const double dx = m_x[i] - m_x[j];
            const double dy = m_y[i] - m_y[j];
            system[i][j] = kernel(dx * dx + dy * dy) + (i == j ? regularisation : 0);
        }
        // Rows 0 to 8 ask the surface to meet each point's colour. Rows 9 to 11 keep a zero
        // right-hand side, so the point weights sum to zero, also when multiplied by x or by y.
        system[i][9] = system[9][i] = 1;
        system[i][10] = system[10][i] = m_x[i];
        system[i][11] = system[11][i] = m_y[i];
        const Oklab colour = Oklab::fromRgb(mesh.colors[i].rgb());
        system[i][12] = colour.L;
        system[i][13] = colour.a;
        system[i][14] = colour.b;
    }
    solve(system);
    for (int channel = 0; channel < 3; ++channel) {
        for (int row = 0; row < 12; ++row)
            m_coefficients[channel][row] = system[row][12 + channel];
    }
}

Oklab MeshGradient::at(double x, double y) const {
    std::array<double, 12> basis{};
    for (int i = 0; i < 9; ++i) {
        const double dx = x - m_x[i];
        const double dy = y - m_y[i];
        basis[i] = kernel(dx * dx + dy * dy);
    }
    // The order must match the constructor's columns: nine kernels, constant, x, y.
    basis[9] = 1;
    basis[10] = x;
    basis[11] = y;
    std::array<double, 3> value{};
    for (int channel = 0; channel < 3; ++channel) {
        for (int k = 0; k < 12; ++k)
            value[channel] += m_coefficients[channel][k] * basis[k];
    }
    return {value[0], value[1], value[2]};
}

void MeshGradient::render(QImage& image) const {
    const int width = image.width();
    const int height = image.height();
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        // For a height of 4 the rows sample y at 0.125, 0.375, 0.625 and 0.875.
        const double y = (row + 0.5) / height;
        for (int column = 0; column < width; ++column)
            line[column] = at((column + 0.5) / width, y).toRgb();
    }
}
