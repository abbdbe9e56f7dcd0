#pragma once

#include <QObject>
#include <QString>

// The detected state of one catalog item on this machine.
class ItemStatus {
    Q_GADGET

public:
    enum class Case { upToDate, update, fromAppStore, notInstalled };
    // Known to the meta-object system so rows can carry the case as a typed value.
    Q_ENUM(Case)

    // Nothing found: what an item is until it has been looked for.
    ItemStatus() : ItemStatus(Case::notInstalled, {}, {}) {}

    static ItemStatus upToDate(const QString& version) { return {Case::upToDate, version, {}}; }
    static ItemStatus update(const QString& from, const QString& to) {
        return {Case::update, from, to};
    }
    static ItemStatus fromAppStore(const QString& version) {
        return {Case::fromAppStore, version, {}};
    }
    static ItemStatus notInstalled() { return {Case::notInstalled, {}, {}}; }

    Case kind() const { return m_case; }
    // The installed version text of upToDate and fromAppStore.
    const QString& version() const { return m_first; }
    // The two texts of update.
    const QString& from() const { return m_first; }
    const QString& to() const { return m_second; }

    // Only items that are missing or outdated are ever queued.
    bool isInstallable() const { return m_case == Case::update || m_case == Case::notInstalled; }

    bool operator==(const ItemStatus&) const = default;

private:
    ItemStatus(Case c, QString first, QString second)
        : m_case(c), m_first(std::move(first)), m_second(std::move(second)) {}

    Case m_case;
    QString m_first;
    QString m_second;
};
