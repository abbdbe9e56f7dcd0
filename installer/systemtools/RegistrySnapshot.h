#pragma once

#include <QSet>
#include <QString>
#include <chrono>
#include <mutex>

// The plugin registry's whole listing ("pluginkit -m"), asked for once and then answering
// every plugin question of a whole catalog, so that status detection runs the registry tool
// once rather than once per plugin. Each answer is the one that asking about that identifier
// alone would give (RegistryListing): an exact identifier, never a part of one.
//
// The tool runs when the first identifier is asked about, unless the listing was taken
// before (`take`, on a worker while there is other waiting to do). A tool that cannot be
// started, or that outlives its limit, lists nothing, as every question failing would: a
// listing cut off anywhere could name some plugins and not others. Any thread may ask; the
// first runs the tool and the others wait for its listing.
class RegistrySnapshot {
public:
    explicit RegistrySnapshot(std::chrono::milliseconds limit = standardLimit());
    RegistrySnapshot(const RegistrySnapshot&) = delete;
    RegistrySnapshot& operator=(const RegistrySnapshot&) = delete;

    // Whether the listing names exactly `identifier`; never for the empty text.
    bool lists(const QString& identifier) const;
    // Takes the listing now, if no question has yet, so that the questions find it ready.
    void take() const;

    // The registry tool's own time limit (SystemTools).
    static std::chrono::milliseconds standardLimit();

private:
    std::chrono::milliseconds m_limit;
    mutable std::once_flag m_taken;
    // Written once, inside m_taken, and only read after it.
    mutable QSet<QString> m_identifiers;
};
