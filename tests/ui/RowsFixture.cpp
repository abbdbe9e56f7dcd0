#include "RowsFixture.h"

#include <QDir>
#include <QTest>

namespace RowsFixture {

const char windowSource[] = R"QML(
import QtQuick
import Ostrel.Ui

Window {
    width: 820
    height: 600
    visible: true
    property alias rack: fixtureRack
    property alias rackView: view

    QtObject {
        id: fixtureRack
        property int phaseKind: 2
        property string offlineText
        property var items: []
        property var coming: []
        property var ostrel: undefined
        property var ticked: []
        property double progress: 0
        property string message
        property int queueCount: 0
        property double queueBytes: 0
        property string hostWarning
        property bool hasNotice: false
        property string noticeTitle
        property string noticeText
        property bool ostrelMustMove: false

        property var toggled: []
        property var opened: []
        property var openedComing: []
        property int starts: 0
        property int stops: 0
        // Records the call and flips the tick, as the rack does when it is ready.
        function toggle(id) {
            toggled = toggled.concat([id])
            ticked = ticked.indexOf(id) >= 0 ? ticked.filter(t => t !== id)
                                             : ticked.concat([id])
        }
        function openItem(id) { opened = opened.concat([id]) }
        function openComing(id) { openedComing = openedComing.concat([id]) }
        function start() { starts++ }
        function stop() { stops++ }
        function refresh() {}
        function begin() {}
        function moveToApplications() {}
        function clearHostWarning() { hostWarning = "" }
        function clearNotice() { hasNotice = false }
    }

    RackView {
        id: view
        anchors.fill: parent
        rack: fixtureRack
    }
}
)QML";

QList<QQuickItem*> findAll(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    if (root->objectName() == name) {
        found.append(root);
    }
    for (QQuickItem* child : root->childItems()) {
        found += findAll(child, name);
    }
    return found;
}

QQuickItem* findOne(QQuickItem* root, const QString& name) {
    const QList<QQuickItem*> found = findAll(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem* rowFor(QQuickWindow* window, const QString& id) {
    for (QQuickItem* row : findAll(window->contentItem(), u"productRow"_qs)) {
        if (row->property("row").toMap().value(u"id"_qs).toString() == id) {
            return row;
        }
    }
    return nullptr;
}

QQuickItem* inRow(QQuickWindow* window, const QString& id, const QString& name) {
    QQuickItem* row = rowFor(window, id);
    if (row == nullptr) {
        return nullptr;
    }
    // The row's own key, not one of a tray's rows further down.
    for (QQuickItem* child : row->childItems()) {
        if (QQuickItem* found = findOne(child, name)) {
            return found;
        }
    }
    return nullptr;
}

void bringIntoView(QQuickWindow* window, QQuickItem* item) {
    QQuickItem* list = findOne(window->contentItem(), u"productList"_qs);
    const qreal top = item->mapToItem(list->childItems().first(), QPointF(0, 0)).y();
    const qreal most = std::max(0.0, list->property("contentHeight").toDouble() - list->height());
    list->setProperty("contentY", std::clamp(top - list->height() / 2, 0.0, most));
    QTest::qWait(30);
}

QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

void click(QQuickWindow* window, QQuickItem* item) {
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(item));
}

QColor colourAt(const QImage& image, QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const qreal scale = image.devicePixelRatio();
    return QColor(image.pixel((centre * scale).toPoint()));
}

int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

QImage screenshot(QQuickWindow* window, const QString& name) {
    const QImage image = window->grabWindow();
    QDir().mkpath(u"screenshots"_qs);
    image.save(u"screenshots/rows-%1.png"_qs.arg(name));
    return image;
}

QVariantMap row(const QString& id, const QString& status, const QString& kind) {
    QVariantMap made{{u"id"_qs, id},
                     {u"name"_qs, id.toUpper()},
                     {u"summary"_qs, u"A summary of "_qs + id},
                     {u"kind"_qs, kind},
                     {u"shape"_qs, kind == u"pack"_qs ? u"pack"_qs : u"glimra"_qs},
                     {u"version"_qs, u"2.0"_qs},
                     {u"size"_qs, qint64(48'300'000)},
                     {u"status"_qs, status},
                     {u"installedVersion"_qs, QString()},
                     {u"updateFrom"_qs, QString()},
                     {u"updateTo"_qs, QString()},
                     {u"expansions"_qs, QVariantList()}};
    if (status == u"update"_qs) {
        made[u"updateFrom"_qs] = u"1.2"_qs;
        made[u"updateTo"_qs] = u"1.4"_qs;
    } else if (status == u"upToDate"_qs || status == u"fromAppStore"_qs) {
        made[u"installedVersion"_qs] = u"1.9"_qs;
    }
    return made;
}

void fill(QObject* rack, int phase) {
    QVariantMap withTray = row(u"loom"_qs, u"upToDate"_qs);
    withTray[u"expansions"_qs] =
        QVariantList{row(u"loom-strings"_qs, u"update"_qs, u"pack"_qs),
                     row(u"loom-winds"_qs, u"notInstalled"_qs, u"pack"_qs)};
    rack->setProperty("items", QVariantList{row(u"reed"_qs, u"update"_qs),
                                            row(u"hollow"_qs, u"notInstalled"_qs), withTray,
                                            row(u"bell"_qs, u"fromAppStore"_qs),
                                            row(u"drum"_qs, u"upToDate"_qs, u"pack"_qs)});
    const auto announcement = [](const char* id, const char* when, const QString& link) {
        const QString name = QString::fromLatin1(id);
        return QVariantMap{{u"id"_qs, name},
                           {u"name"_qs, name.toUpper()},
                           {u"summary"_qs, u"Coming soon: "_qs + name},
                           {u"when"_qs, QString::fromLatin1(when)},
                           {u"shape"_qs, QString()},
                           {u"link"_qs, link}};
    };
    rack->setProperty(
        "coming", QVariantList{announcement("tide", "SPRING 2027", u"https://example.com/tide"_qs),
                               announcement("fog", "LATER", QString())});
    // The default selection: what is missing or outdated, and a product's expansion that has
    // an update.
    rack->setProperty("ticked", QStringList{u"reed"_qs, u"hollow"_qs, u"loom-strings"_qs});
    rack->setProperty("phaseKind", phase);
}

} // namespace RowsFixture
