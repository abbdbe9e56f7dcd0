#include <algorithm>
#include <catalog/Version.h>
#include <limits>
#include <optional>

namespace {

// An optional single sign and one or more ASCII digits, within the signed 64-bit range.
// Anything else, including Unicode digits and exponents, is not a number here.
std::optional<std::int64_t> decimalInteger(QStringView piece) {
    bool negative = false;
    if (!piece.isEmpty() && (piece.front() == u'+' || piece.front() == u'-')) {
        negative = piece.front() == u'-';
        piece = piece.mid(1);
    }
    if (piece.isEmpty()) {
        return std::nullopt;
    }
    // Accumulate towards the negative side: it holds one more value than the positive side.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (QChar character : piece) {
        if (character < u'0' || character > u'9') {
            return std::nullopt;
        }
        const int digit = character.unicode() - u'0';
        if (value < (lowest + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    if (value == lowest) {
        return std::nullopt;
    }
    return -value;
}

} // namespace

Version::Version(const QString& text, std::int64_t build) : build(build), text(text) {
    const QList<QStringView> pieces = QStringView(text).split(u'.', Qt::SkipEmptyParts);
    numbers.reserve(pieces.size());
    for (QStringView piece : pieces) {
        numbers.append(decimalInteger(piece).value_or(0));
    }
}

bool operator<(const Version& a, const Version& b) {
    const qsizetype positions = std::max(a.numbers.size(), b.numbers.size());
    for (qsizetype position = 0; position < positions; ++position) {
        const std::int64_t left = a.numbers.value(position, 0);
        const std::int64_t right = b.numbers.value(position, 0);
        if (left != right) {
            return left < right;
        }
    }
    return a.build < b.build;
}

bool Version::operator==(const Version& other) const {
    return !(*this < other) && !(other < *this);
}
