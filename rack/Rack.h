#pragma once

#include "ComingRow.h"
#include "RackItem.h"
#include "RackItemModel.h"
#include "RackNotice.h"
#include "RackOptions.h"
#include "StopToken.h"

#include <QCoroTask>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <catalog/Catalog.h>
#include <cstdint>
#include <memory>
#include <optional>

// The window's model: the phase, the product rows, the announcements, the program's own
// entry, the ticks, the progress and the messages for the user, and every user action.
// It lives on the main thread; every observable field notifies only when its value changes.
class Rack : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(PhaseKind phaseKind READ phaseKind NOTIFY phaseChanged)
    Q_PROPERTY(QString offlineText READ offlineText NOTIFY phaseChanged)
    // The product rows with their ticks; the list object stays, its rows change in place.
    Q_PROPERTY(RackItemModel* items READ itemModel CONSTANT)
    Q_PROPERTY(QList<ComingRow> coming READ comingRows NOTIFY comingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The name of the music program found open; empty when none is.
    Q_PROPERTY(QString hostWarning READ hostWarningText NOTIFY hostWarningChanged)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY noticeChanged)
    // Empty while there is none.
    Q_PROPERTY(RackNotice notice READ noticeValue NOTIFY noticeChanged)
    // QML has no 64-bit integer: its numbers are doubles, exact up to 8 PiB.
    Q_PROPERTY(double queueBytes READ queueBytesForViews NOTIFY queueChanged)
    Q_PROPERTY(int queueCount READ queueCount NOTIFY queueChanged)
    Q_PROPERTY(bool ostrelMustMove READ ostrelMustMove CONSTANT)

public:
    enum PhaseKind { Offline, Loading, Ready, Working };
    Q_ENUM(PhaseKind)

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
    const Phase& phase() const { return m_phase; }
    const QList<RackItem>& items() const { return m_items; }
    const QList<ComingItem>& coming() const { return m_coming; }
    const std::optional<RackItem>& ostrel() const { return m_ostrel; }
    const QSet<QString>& ticked() const { return m_ticked; }
    double progress() const { return m_progress; }
    const QString& message() const { return m_message; }
    const std::optional<QString>& hostWarning() const { return m_hostWarning; }
    const std::optional<Notice>& notice() const { return m_notice; }
    // The views clear these two when the user answers.
    void setHostWarning(const std::optional<QString>& name);
    void setNotice(const std::optional<Notice>& notice);

    // What START would install, in run order, and the sum of its archive sizes.
    QList<CatalogItem> queue() const;
    virtual std::int64_t queueBytes() const;
    double queueBytesForViews() const { return static_cast<double>(queueBytes()); }
    virtual int queueCount() const { return static_cast<int>(queue().size()); }
    // True while the program runs from the system's quarantine location, where it cannot
    // replace itself.
    virtual bool ostrelMustMove() const;

    // Actions. Virtual so that the view tests can stand a rack in a given state and see which
    // actions the views call.
    Q_INVOKABLE virtual void refresh();
    Q_INVOKABLE virtual void toggle(const QString& id);
    Q_INVOKABLE virtual void start();
    Q_INVOKABLE virtual void stop();
    Q_INVOKABLE virtual void begin();
    Q_INVOKABLE virtual void moveToApplications();
    void open(const CatalogItem& item);
    void open(const ComingItem& item);
    // The same for the views, by row id.
    Q_INVOKABLE virtual void openItem(const QString& id);
    Q_INVOKABLE virtual void openComing(const QString& id);
    Q_INVOKABLE void clearHostWarning() { setHostWarning(std::nullopt); }
    Q_INVOKABLE void clearNotice() { setNotice(std::nullopt); }

    static std::optional<QString> openHost();

    // The fields as the views read them.
    PhaseKind phaseKind() const { return m_phase.kind; }
    QString offlineText() const { return m_phase.text; }
    RackItemModel* itemModel() { return &m_itemModel; }
    QList<ComingRow> comingRows() const;
    QString hostWarningText() const { return m_hostWarning.value_or(QString()); }
    bool hasNotice() const { return m_notice.has_value(); }
    RackNotice noticeValue() const { return m_notice.value_or(RackNotice()); }

signals:
    void phaseChanged();
    void itemsChanged();
    void comingChanged();
    void ostrelChanged();
    void tickedChanged();
    void progressChanged();
    void messageChanged();
    void hostWarningChanged();
    void noticeChanged();
    void queueChanged();

protected:
    void setPhase(const Phase& phase);
    void setItems(const QList<RackItem>& items) { setRows(items, m_ticked); }
    void setComing(const QList<ComingItem>& coming);
    void setOstrel(const std::optional<RackItem>& ostrel);
    void setTicked(const QSet<QString>& ticked) { setRows(m_items, ticked); }
    // Rows and ticks together, so a refresh that changes both updates the list once.
    void setRows(const QList<RackItem>& items, const QSet<QString>& ticked);
    void setProgress(double progress);
    void setMessage(const QString& message);
    // After any change of rows, ticks or the own entry: announces the queue if it changed.
    void noteQueue();

private:
    struct Run;

    // After any change of rows or ticks: the list's rows and what START would install.
    void noteRows();

    QCoro::Task<> fetchCatalog();
    void apply(const Catalog& catalog, const Installer& installer);
    QCoro::Task<> runJob(std::shared_ptr<const Run> run, std::shared_ptr<StopToken> stop);
    QCoro::Task<> askHostThenBegin();
    void finish(const std::optional<QString>& failure, const QStringList& notes);
    QCoro::Task<> moveSelf();
    // False when the relaunch could not be set off and this copy goes on.
    bool relaunch(const std::optional<QString>& bundle);
    // Shows the notes of the run that relaunched into this copy, once, and removes them.
    void showCarriedNotes();
    const CatalogItem* findItem(const QString& id) const;
    // Whether the queue ends with the program's own update.
    bool queuesOwnUpdate() const;

    RackOptions m_options;
    QNetworkAccessManager m_network;
    // What dead runs left, recovered on a worker from the first refresh on.
    std::optional<QFuture<void>> m_recovery;
    RackItemModel m_itemModel;

    Phase m_phase;
    QList<RackItem> m_items;
    QList<ComingItem> m_coming;
    std::optional<RackItem> m_ostrel;
    QSet<QString> m_ticked;
    double m_progress = 0;
    QString m_message;
    std::optional<QString> m_hostWarning;
    std::optional<Notice> m_notice;
    std::shared_ptr<StopToken> m_job;
    bool m_willRelaunch = false;
    bool m_askingHost = false;
    QList<CatalogItem> m_lastQueue;
};
