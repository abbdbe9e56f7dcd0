#pragma once

#include "RackFailure.h"
#include "RackInterface.h"
#include "RackOptions.h"
#include "RackSelection.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <catalog/Catalog.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <rack/download/StopToken.h>
#include <rack/refresh/RackRefresh.h>
#include <rack/run/RackRun.h>

// The window's model: the phase, the product rows, the announcements, the program's own
// entry, the ticks, the progress and the messages for the user, and every user action.
// It lives on the main thread; every observable field notifies only when its value changes.
class Rack : public RackInterface {
    Q_OBJECT
    QML_ELEMENT

public:
    struct Phase {
        PhaseKind kind = Loading;
        // The message shown while offline; empty otherwise.
        QString text;

        static Phase offline(const QString& text) { return {Offline, text}; }
        static Phase loading() { return {Loading, {}}; }
        static Phase ready() { return {Ready, {}}; }
        static Phase working() { return {Working, {}}; }

        bool operator==(const Phase&) const = default;
    };

    using Notice = RackNotice;

    explicit Rack(QObject* parent = nullptr);
    explicit Rack(RackOptions options, QObject* parent = nullptr);
    ~Rack() override;

    // Observable state.
    const QList<RackItem>& items() const override { return m_selection.items(); }
    const QList<ComingItem>& coming() const { return m_coming; }
    const std::optional<RackItem>& ostrel() const override { return m_selection.ostrel(); }
    const QSet<QString>& ticked() const { return m_selection.ticked(); }
    double progress() const override { return m_progress; }
    const QString& message() const override { return m_message; }
    const QString& hostWarning() const override { return m_hostWarning; }
    // The views clear these two when the user answers.
    void setHostWarning(const QString& name);
    void setNotice(const std::optional<Notice>& notice);

    // What START would install, in run order, and the sum of its archive sizes.
    const QList<CatalogItem>& queue() const { return m_selection.queue(); }
    std::int64_t queueBytes() const override { return m_selection.queueBytes(); }
    int queueCount() const override { return static_cast<int>(queue().size()); }
    bool ostrelMustMove() const override;

    void refresh() override;
    void toggle(const QString& id) override;
    void start() override;
    void stop() override;
    void begin() override;
    void moveToApplications() override;
    void open(const CatalogItem& item);
    void open(const ComingItem& item);
    void openItem(const QString& id) override;
    void openComing(const QString& id) override;
    void clearHostWarning() override { setHostWarning(QString()); }
    void clearNotice() override { setNotice(std::nullopt); }

    static std::optional<QString> openHost();

    // The fields as the views read them.
    PhaseKind phaseKind() const override { return m_phase.kind; }
    QString offlineText() const override { return m_phase.text; }
    RackItemModel* itemModel() override { return m_selection.model(); }
    QList<ComingRow> comingRows() const override;
    bool hasNotice() const override { return m_notice.has_value(); }
    RackNotice notice() const override { return m_notice.value_or(RackNotice()); }

private:
    void setPhase(const Phase& phase);
    void setComing(const QList<ComingItem>& coming);
    void setProgress(double progress);
    void setMessage(const QString& message);

    QCoro::Task<> fetchCatalog();
    void apply(const Catalog& catalog, const Installer& installer);
    QCoro::Task<> runJob(std::shared_ptr<const RackRun::Plan> plan,
                         std::shared_ptr<StopToken> stop);
    QCoro::Task<> askHostThenBegin();
    void finish(const std::optional<RackFailure>& failure, const QStringList& notes);
    QCoro::Task<> moveSelf();
    // False when the relaunch could not be set off and this copy goes on.
    bool relaunch(const std::optional<QString>& bundle);
    // Shows the notes of the run that relaunched into this copy, once, and removes them.
    void showCarriedNotes();

    RackOptions m_options;
    // Fetches and judges the product list for each refresh.
    RackRefresh m_refresh;
    // Carries out each install run.
    RackRun m_run;
    // The one copy of the rows, the own entry and the ticks.
    RackSelection m_selection;

    Phase m_phase;
    QList<ComingItem> m_coming;
    double m_progress = 0;
    QString m_message;
    QString m_hostWarning;
    std::optional<Notice> m_notice;
    std::shared_ptr<StopToken> m_job;
    bool m_willRelaunch = false;
    bool m_askingHost = false;
};
