#pragma once

#include <QColor>
#include <QStringView>
#include <array>
#include <cstdint>

// Reading the hexadecimal colour texts of themes. Reading never fails: what cannot be read
// is the value 0, which is black. Colour texts carry no transparency.

// The red, green and blue bytes of a colour text (the low 24 bits of its value).
std::array<std::uint8_t, 3> rgbFromHex(QStringView text);

// The opaque sRGB colour of a colour text.
QColor colorFromHex(QStringView text);

// Relative brightness from 0 to 1, used to pick light or dark shadows for text on the case.
double lightness(QStringView text);
