#pragma once

#include <QStringList>
#include <optional>
#include <rack/RackInterface.h>
#include <rack/RackSelection.h>

// A rack stood in a given state by the test instead of by a catalog, which records the
// actions the views call instead of carrying them out. Its rows, ticks and queue are the
// real rack's selection; ticking follows the rack's rule that a tick key works only while
// the rack is ready.
class FixtureRack : public RackInterface {
    Q_OBJECT

public:
    explicit FixtureRack(QObject* parent = nullptr);

    void setPhaseKind(PhaseKind kind, const QString& offlineText = {});
    void setItems(const QList<RackItem>& items) { m_selection.setItems(items); }
    void setTicked(const QSet<QString>& ticked) { m_selection.setTicked(ticked); }
    void setOstrel(const std::optional<RackItem>& ostrel) { m_selection.setOstrel(ostrel); }
    void setComing(const QList<ComingItem>& coming);
    void setProgress(double progress);
    void setMessage(const QString& message);
    void setHostWarning(const QString& name);
    void showNotice(const QString& title, const QString& text);
    // What START would install, as the start bar reads it, whatever the rows say.
    void setQueue(int count, qint64 bytes);
    // Whether the program runs from the quarantine location; it belongs with the own entry,
    // so the views hear of it as a change of that entry.
    void setMustMove(bool mustMove);

    const QSet<QString>& ticked() const { return m_selection.ticked(); }

    PhaseKind phaseKind() const override { return m_phase; }
    QString offlineText() const override { return m_offlineText; }
    RackItemModel* itemModel() override { return m_selection.model(); }
    const QList<RackItem>& items() const override { return m_selection.items(); }
    const std::optional<RackItem>& ostrel() const override { return m_selection.ostrel(); }
    QList<ComingRow> comingRows() const override;
    double progress() const override { return m_progress; }
    const QString& message() const override { return m_message; }
    const QString& hostWarning() const override { return m_hostWarning; }
    bool hasNotice() const override { return m_notice.has_value(); }
    RackNotice notice() const override { return m_notice.value_or(RackNotice()); }
    std::int64_t queueBytes() const override;
    int queueCount() const override;
    bool ostrelMustMove() const override { return m_mustMove; }

    void refresh() override { ++refreshes; }
    void toggle(const QString& id) override;
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void begin() override { ++begins; }
    void moveToApplications() override { ++moves; }
    void openItem(const QString& id) override { opened.append(id); }
    void openComing(const QString& id) override { openedComing.append(id); }
    void clearHostWarning() override { setHostWarning(QString()); }
    void clearNotice() override;

    int refreshes = 0;
    int starts = 0;
    int stops = 0;
    int begins = 0;
    int moves = 0;
    QStringList toggled;
    QStringList opened;
    QStringList openedComing;

private:
    PhaseKind m_phase = Loading;
    QString m_offlineText;
    RackSelection m_selection;
    QList<ComingItem> m_coming;
    double m_progress = 0;
    QString m_message;
    QString m_hostWarning;
    std::optional<RackNotice> m_notice;
    bool m_mustMove = false;
    std::optional<std::pair<int, qint64>> m_queue;
};
