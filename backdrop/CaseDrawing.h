#pragma once

#include <QSizeF>
#include <QStringView>
#include <array>
#include <backdrop/CaseFrame.h>
#include <optional>
#include <themes/OstrelTheme.h>
#include <vector>

// The backdrop as pure functions of theme, canvas size (points) and time (seconds since
// 2001-01-01 UTC; absent when motion is reduced). Nothing is kept between frames: what
// looks like motion is only the time moving.
namespace CaseDrawing {

using Canvas = std::vector<CasePrimitive>;

// The time the effects are drawn at when motion is reduced.
inline constexpr double stillTime = 4321.0;

// The mesh's nine control points; the regular grid without a time or with a flow <= 0.
std::array<MeshPoint, 9> points(std::optional<double> time, double flow);

// The bottom layer: the moving mesh for exactly nine colours, else the case gradient.
BottomLayer gradient(const OstrelTheme& theme, std::optional<double> time);

// `count` stars at fixed relative places.
void starField(Canvas& canvas, QSizeF size, qint64 count);

// The theme's breathing glows.
void glows(Canvas& canvas, const OstrelTheme& theme, QSizeF size, std::optional<double> time);

// One named particle effect; an unknown name (compared exactly) draws nothing.
void motion(QStringView name, const OstrelTheme& theme, Canvas& canvas, QSizeF size, double time);

// The whole picture, written into `frame` so its storage is reused from frame to frame.
void frame(CaseFrame& frame, const OstrelTheme& theme, QSizeF size, std::optional<double> time);
CaseFrame frame(const OstrelTheme& theme, QSizeF size, std::optional<double> time);

// Adds a soft halo of radius `radius` and strength `strength`, when it would show.
void softHalo(Canvas& canvas, QPointF centre, double radius, double strength, const QColor& color);

// The remainder of v / m moved into [0, m).
double wrap(double v, double m);

} // namespace CaseDrawing
