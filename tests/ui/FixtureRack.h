#pragma once

#include <QStringList>
#include <optional>
#include <rack/Rack.h>

// The real rack, stood in a given state by the test instead of by a catalog, which records
// the actions the views call instead of carrying them out. Ticking still goes through the
// rack's own rule, so a tick key works only while the rack is ready.
class FixtureRack : public Rack {
    Q_OBJECT

public:
    using Rack::Rack;

    using Rack::setComing;
    using Rack::setItems;
    using Rack::setMessage;
    using Rack::setOstrel;
    using Rack::setProgress;
    using Rack::setTicked;

    void setPhaseKind(PhaseKind kind, const QString& offlineText = {});
    void showNotice(const QString& title, const QString& text) { setNotice(Notice{title, text}); }
    // What START would install, as the start bar reads it, whatever the rows say.
    void setQueue(int count, qint64 bytes);
    // Whether the program runs from the quarantine location; it belongs with the own entry,
    // so the views hear of it as a change of that entry.
    void setMustMove(bool mustMove);

    bool ostrelMustMove() const override { return m_mustMove; }
    int queueCount() const override { return m_queue ? m_queue->first : Rack::queueCount(); }
    std::int64_t queueBytes() const override {
        return m_queue ? m_queue->second : Rack::queueBytes();
    }

    void refresh() override { ++refreshes; }
    void toggle(const QString& id) override;
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void begin() override { ++begins; }
    void moveToApplications() override { ++moves; }
    void openItem(const QString& id) override { opened.append(id); }
    void openComing(const QString& id) override { openedComing.append(id); }

    int refreshes = 0;
    int starts = 0;
    int stops = 0;
    int begins = 0;
    int moves = 0;
    QStringList toggled;
    QStringList opened;
    QStringList openedComing;

private:
    bool m_mustMove = false;
    std::optional<std::pair<int, qint64>> m_queue;
};
