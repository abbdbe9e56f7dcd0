#pragma once

#include "CardFrameLook.h"
#include "StartKeyLook.h"
#include "ThemeListLine.h"
#include "TickKeyLook.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>
#include <rack/RackInterface.h>
#include <rack/RackRow.h>
#include <themes/ThemeStore.h>

// The product rows', start bar's and theme picker's rules for QML: thin calls into RowRules,
// StartBarRules and PickerRules with the rack's typed rows and phase. Holds no state.
class ViewRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(int lampCount READ lampCount CONSTANT)
    Q_PROPERTY(QString webDomain READ webDomain CONSTANT)

public:
    using QObject::QObject;

    int lampCount() const;
    QString webDomain() const;

    Q_INVOKABLE QString versionText(const RackRow& row) const;
    Q_INVOKABLE bool tickAvailable(const RackRow& row, RackInterface::PhaseKind phase) const;
    Q_INVOKABLE TickKeyLook tickLook(bool on, bool available) const;
    Q_INVOKABLE QString openLabel(const RackRow& row) const;
    Q_INVOKABLE bool openShown(const RackRow& row) const;
    Q_INVOKABLE QString moreLabel(const QString& name) const;
    Q_INVOKABLE QString moreHint() const;

    Q_INVOKABLE QString caption(RackInterface::PhaseKind phase, const QString& message,
                                int queueCount, qint64 queueBytes) const;
    // One Boolean per lamp, from the left.
    Q_INVOKABLE QVariantList lampsLit(RackInterface::PhaseKind phase, double progress) const;
    Q_INVOKABLE StartKeyLook startKey(RackInterface::PhaseKind phase, int queueCount) const;

    // The picker's list lines, from the top.
    Q_INVOKABLE QList<ThemeListLine> themeList(ThemeStore* store, int columns) const;
    Q_INVOKABLE int gridColumns(double width) const;
    Q_INVOKABLE double cardWidth(double width) const;
    // mesh: the card theme's mesh colours; the result is the fill's colours, one for a flat
    // card.
    Q_INVOKABLE QVariantList cardFill(const QVariantList& mesh, const QColor& panelInUse) const;
    Q_INVOKABLE CardFrameLook cardFrame(bool chosen) const;
    Q_INVOKABLE QString cardLabel(const QString& name, const QString& about) const;
    Q_INVOKABLE double nameScale(double naturalWidth, double room) const;
};
