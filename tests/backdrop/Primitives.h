#pragma once

#include <QList>
#include <QStringList>
#include <backdrop/CaseDrawing.h>

// Small views on a drawn canvas for the backdrop tests.

template <typename Shape> QList<Shape> only(const CaseDrawing::Canvas& canvas) {
    QList<Shape> result;
    for (const CasePrimitive& primitive : canvas) {
        if (const auto* shape = std::get_if<Shape>(&primitive))
            result.append(*shape);
    }
    return result;
}

// The kinds of the primitives in drawing order, e.g. "HD" for a halo then a disc.
inline QString kinds(const CaseDrawing::Canvas& canvas) {
    QString result;
    for (const CasePrimitive& primitive : canvas)
        result.append(QLatin1Char("HDORS"[std::visit(
            [](const auto& shape) {
                using T = std::decay_t<decltype(shape)>;
                return std::is_same_v<T, Halo>   ? 0
                       : std::is_same_v<T, Disc> ? 1
                       : std::is_same_v<T, Oval> ? 2
                       : std::is_same_v<T, Ring> ? 3
                                                 : 4;
            },
            primitive)]));
    return result;
}

inline CaseDrawing::Canvas drawn(const QString& effect, const OstrelTheme& theme, QSizeF size,
                                 double time) {
    CaseDrawing::Canvas canvas;
    CaseDrawing::motion(effect, theme, canvas, size, time);
    return canvas;
}
