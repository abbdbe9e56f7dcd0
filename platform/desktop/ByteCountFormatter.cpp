/*
 * Turns a byte count into short text in decimal units, where each step up divides by 1000. Counts
 * below 1000 are written out in bytes, and larger ones take the first unit whose rounded value
 * stays under 1000.
 */
#include "ByteCountFormatter.h"

#include <array>
#include <cmath>

namespace ByteCountFormatter {

namespace {

struct Unit {
    const char* name;
    int decimals;
};

constexpr std::array<Unit, 6> units{{
    {"KB", 0},
    {"MB", 1},
    {"GB", 2},
    {"TB", 2},
    {"PB", 2},
    {"EB", 2},
}};

// Trims "1.50" to "1.5" and "2.00" to "2"; the test for a point keeps "100" from losing its zeros.
QString number(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    return text;
}

double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

QString positive(std::uint64_t bytes) {
    if (bytes == 1) {
        return QStringLiteral("1 byte");
    }
    if (bytes < 1000) {
        return QString::number(bytes) + QStringLiteral(" bytes");
    }
    double value = static_cast<double>(bytes);
    for (std::size_t i = 0; i < units.size(); ++i) {
        value /= 1000.0;
        // 1,250,000 bytes is 1250 KB, too large, then 1.25 MB, shown as "1.3 MB". EB takes
        // whatever remains.
        const double shown = rounded(value, units[i].decimals);
        // 999,999 bytes rounds to 1000 KB, which is written as the next unit up.
        if (shown < 1000.0 || i + 1 == units.size()) {
            return number(shown, units[i].decimals) + QLatin1Char(' ') +
                   QLatin1String(units[i].name);
        }
    }
    return {};
}

} // namespace

QString file(std::int64_t bytes) {
    if (bytes == 0) {
        return QStringLiteral("Zero KB");
    }
    if (bytes < 0) {
        // Negating as unsigned also works for the smallest 64-bit value, which has no positive
        // counterpart; it gives "-9.22 EB".
        return QLatin1Char('-') + positive(0 - static_cast<std::uint64_t>(bytes));
    }
    return positive(static_cast<std::uint64_t>(bytes));
}

} // namespace ByteCountFormatter
