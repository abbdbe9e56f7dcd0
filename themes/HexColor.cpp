/*
 * Turns colour texts such as "#FD6CD4" into bytes, a QColor or a brightness. colorFromHex() and
 * lightness() both go through rgbFromHex(), which strips hashes, parses one 64-bit number and
 * falls back to 0, so callers cannot tell unreadable text from black.
 */
#include "HexColor.h"

#include <optional>

namespace {

std::optional<int> hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return std::nullopt;
}

// An unsigned 64-bit hexadecimal number with an optional sign: "+" always, "-" only for zero.
std::optional<std::uint64_t> readHex(QStringView text) {
    bool negative = false;
    if (text.startsWith(u'+')) {
        text = text.mid(1);
    } else if (text.startsWith(u'-')) {
        negative = true;
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (QChar c : text) {
        const std::optional<int> digit = hexDigit(c);
        // A value above UINT64_MAX >> 4 already uses its top four bits, and another shift would
        // lose them. Leading zeros do not count towards this limit.
        if (!digit || value > (UINT64_MAX >> 4))
            return std::nullopt;
        value = (value << 4) | std::uint64_t(*digit);
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

QStringView trimHashes(QStringView text) {
    while (text.startsWith(u'#'))
        text = text.mid(1);
    while (text.endsWith(u'#'))
        text = text.chopped(1);
    return text;
}

} // namespace

std::array<std::uint8_t, 3> rgbFromHex(QStringView text) {
    const std::uint64_t value = readHex(trimHashes(text)).value_or(0);
    // The casts keep the low byte of each shift: 0xFD6CD4 gives 253, 108, 212. Short forms are not
    // widened, so #FFF is 0x000FFF and gives 0, 15, 255.
    return {std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}

QColor colorFromHex(QStringView text) {
    const auto [red, green, blue] = rgbFromHex(text);
    return QColor::fromRgb(red, green, blue);
}

double lightness(QStringView text) {
    const auto [red, green, blue] = rgbFromHex(text);
    return ((0.2126 * red + 0.7152 * green) + 0.0722 * blue) / 255;
}
