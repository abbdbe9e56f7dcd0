#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>
#include <catalog/Catalog.h>

// One announcement as the views draw it.
class ComingRow {
    Q_GADGET
    QML_VALUE_TYPE(comingRow)

    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString summary READ summary CONSTANT)
    Q_PROPERTY(QString when READ when CONSTANT)
    // The catalog's shape; empty when it has none.
    Q_PROPERTY(QString shape READ shape CONSTANT)
    // The catalog gives a link, whatever it holds: an empty or bad one is refused only when
    // it is opened.
    Q_PROPERTY(bool hasLink READ hasLink CONSTANT)

public:
    ComingRow() = default;
    explicit ComingRow(const ComingItem& item) : m_item(item) {}
    // The rows of the announcements, in their order.
    static QList<ComingRow> of(const QList<ComingItem>& items) {
        QList<ComingRow> rows;
        rows.reserve(items.size());
        for (const ComingItem& item : items) {
            rows.append(ComingRow(item));
        }
        return rows;
    }

    QString id() const { return m_item.id; }
    QString name() const { return m_item.name; }
    QString summary() const { return m_item.summary; }
    QString when() const { return m_item.when; }
    QString shape() const { return m_item.shape.value_or(QString()); }
    bool hasLink() const { return m_item.link.has_value(); }

    bool operator==(const ComingRow&) const = default;

private:
    ComingItem m_item;
};

// The announcements' list type, so QML knows the elements are comingRow values.
struct ComingRowList {
    Q_GADGET
    QML_FOREIGN(QList<ComingRow>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(ComingRow)
};
