#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// A dotted version text with a build number. Reading never fails: pieces that are not
// plain decimal integers count as zero. Only `numbers` and `build` take part in ordering.
struct Version {
    QList<std::int64_t> numbers;
    std::int64_t build = 0;
    QString text;

    Version() = default;
    Version(const QString& text, std::int64_t build);

    bool operator==(const Version&) const = default;
};

// Strict ordering: numbers position by position (missing positions are 0), then build.
bool operator<(const Version& a, const Version& b);
