#pragma once

#include "RackItem.h"
#include "RackItemModel.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <catalog/Catalog.h>
#include <cstdint>
#include <functional>
#include <optional>

// The product rows, the program's own entry and the user's ticks, held once, and what START
// would install from them. Every change is announced only when the value really changed.
class RackSelection : public QObject {
    Q_OBJECT

public:
    // Whether the program must be moved before it can replace itself: its own update is then
    // never queued.
    using MustMove = std::function<bool()>;

    explicit RackSelection(MustMove ownMustMove, QObject* parent = nullptr);

    const QList<RackItem>& items() const { return m_items; }
    const QSet<QString>& ticked() const { return m_ticked; }
    const std::optional<RackItem>& ostrel() const { return m_ostrel; }
    RackItemModel* model() { return &m_model; }

    void setItems(const QList<RackItem>& items) { setRows(items, m_ticked); }
    void setTicked(const QSet<QString>& ticked) { setRows(m_items, ticked); }
    // Rows and ticks together, so a refresh that changes both updates the list once.
    void setRows(const QList<RackItem>& items, const QSet<QString>& ticked);
    void setOstrel(const std::optional<RackItem>& ostrel);
    // Ticks the row if it is not ticked, unticks it if it is.
    void toggle(const QString& id);

    // What START would install, in run order, and the sum of its archive sizes.
    const QList<CatalogItem>& queue() const { return m_queue; }
    std::int64_t queueBytes() const;
    // Whether the queue ends with the program's own update.
    bool queuesOwnUpdate() const;
    // The row, expansion or own entry with that id; null when there is none.
    const CatalogItem* find(const QString& id) const;

signals:
    void itemsChanged();
    void tickedChanged();
    void ostrelChanged();
    void queueChanged();

private:
    // After any change of rows or ticks: the list's rows and what START would install.
    void noteRows();
    // After any change of rows, ticks or the own entry: works the queue out again and
    // announces it if it changed.
    void noteQueue();
    QList<CatalogItem> queueNow() const;

    MustMove m_ownMustMove;
    RackItemModel m_model;
    QList<RackItem> m_items;
    QSet<QString> m_ticked;
    std::optional<RackItem> m_ostrel;
    // Derived from the three above; kept so that readers do not work it out again.
    QList<CatalogItem> m_queue;
};
