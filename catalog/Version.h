#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// A dotted version text with a build number. Reading never fails: pieces that are not
// plain decimal integers count as zero. Only `numbers` and `build` take part in ordering and
// equality, so "1.0" build 3 equals "1.0.0" build 3 although their texts differ.
struct Version {
    QList<std::int64_t> numbers;
    std::int64_t build = 0;
    QString text;

    Version() = default;
    Version(const QString& text, std::int64_t build);

    // Equal when neither is less than the other: the numbers with trailing zeros ignored,
    // then the build. The text never takes part.
    bool operator==(const Version& other) const;
};

// Strict ordering: numbers position by position (missing positions are 0), then build.
bool operator<(const Version& a, const Version& b);
