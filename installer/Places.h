#pragma once

#include <QString>

// The folders the installer reads and writes, as absolute paths.
struct Places {
    QString applications{};
    QString packs{};
    QString support{};
    // True for a practice run that must not touch the system's registries.
    bool isPretend = false;

    // This machine's folders: the applications folder of the build settings, and the packs
    // and support folders under the user's home. Creates nothing.
    static Places real();

    bool operator==(const Places&) const = default;
};
