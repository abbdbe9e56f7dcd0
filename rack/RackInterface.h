#pragma once

#include "ComingRow.h"
#include "RackItem.h"
#include "RackItemModel.h"
#include "RackNotice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <optional>

// What the views read of a rack and the actions they call on it. The program's Rack is one;
// a view test stands in its own, set to a given state, which records the actions instead.
class RackInterface : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window is given its rack.")

    Q_PROPERTY(PhaseKind phaseKind READ phaseKind NOTIFY phaseChanged)
    Q_PROPERTY(QString offlineText READ offlineText NOTIFY phaseChanged)
    // The product rows with their ticks; the list object stays, its rows change in place.
    Q_PROPERTY(RackItemModel* items READ itemModel CONSTANT)
    Q_PROPERTY(QList<ComingRow> coming READ comingRows NOTIFY comingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The name of the music program found open; empty when none is.
    Q_PROPERTY(QString hostWarning READ hostWarning NOTIFY hostWarningChanged)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY noticeChanged)
    // Empty while there is none.
    Q_PROPERTY(RackNotice notice READ notice NOTIFY noticeChanged)
    // QML has no 64-bit integer: its numbers are doubles, exact up to 8 PiB.
    Q_PROPERTY(double queueBytes READ queueBytesForViews NOTIFY queueChanged)
    Q_PROPERTY(int queueCount READ queueCount NOTIFY queueChanged)
    Q_PROPERTY(bool ostrelMustMove READ ostrelMustMove CONSTANT)

public:
    enum PhaseKind { Offline, Loading, Ready, Working };
    Q_ENUM(PhaseKind)

    using QObject::QObject;

    virtual PhaseKind phaseKind() const = 0;
    // The message shown while offline; empty otherwise.
    virtual QString offlineText() const = 0;
    virtual RackItemModel* itemModel() = 0;
    // The rows and the program's own entry as the window's rules read them.
    virtual const QList<RackItem>& items() const = 0;
    virtual const std::optional<RackItem>& ostrel() const = 0;
    virtual QList<ComingRow> comingRows() const = 0;
    virtual double progress() const = 0;
    virtual const QString& message() const = 0;
    virtual const QString& hostWarning() const = 0;
    virtual bool hasNotice() const = 0;
    // Empty while there is none; hasNotice says whether there is one.
    virtual RackNotice notice() const = 0;
    // What START would install: how many archives and the sum of their sizes.
    virtual std::int64_t queueBytes() const = 0;
    virtual int queueCount() const = 0;
    // True while the program runs from the system's quarantine location, where it cannot
    // replace itself.
    virtual bool ostrelMustMove() const = 0;
    // The same as QML reads it; qmllint of this Qt does not know 64-bit integers.
    double queueBytesForViews() const { return static_cast<double>(queueBytes()); }

    Q_INVOKABLE virtual void refresh() = 0;
    Q_INVOKABLE virtual void toggle(const QString& id) = 0;
    Q_INVOKABLE virtual void start() = 0;
    Q_INVOKABLE virtual void stop() = 0;
    Q_INVOKABLE virtual void begin() = 0;
    Q_INVOKABLE virtual void moveToApplications() = 0;
    // Opens the row's or the announcement's page, by id.
    Q_INVOKABLE virtual void openItem(const QString& id) = 0;
    Q_INVOKABLE virtual void openComing(const QString& id) = 0;
    // The views clear these two when the user answers.
    Q_INVOKABLE virtual void clearHostWarning() = 0;
    Q_INVOKABLE virtual void clearNotice() = 0;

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
};
