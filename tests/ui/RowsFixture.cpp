/*
 * Builds a real window over a fixture rack and gives tests the means to find, scroll to, click and
 * photograph its items. A test calls prepareViews first, then fills a FixtureRack and passes it to
 * makeWindow. The finders walk the visual tree from a starting item, and what they return goes
 * into click, bringIntoView or colourAt. They hand out plain pointers into the live tree, which
 * are valid only while those items exist.
 */
#include "RowsFixture.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTest>
#include <themes/ThemeStore.h>
#include <ui/painting/PanelFonts.h>
#include <ui/painting/WindowRendering.h>

namespace RowsFixture {

bool prepareViews() {
    // Test mode redirects the standard paths, so it has to be on before the store is first used; a
    // path resolved earlier would point into the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    ThemeStore::shared()->use(QVariant(QStringLiteral("default")));
    WindowRendering::choose();
    return PanelFonts::install();
}

// Because the property is required, creation fails unless "rack" is among the initial properties.
// The window shows itself as soon as it is created.
const char windowSource[] = R"QML(
import QtQuick
import Ostrel.Rack
import Ostrel.Ui.Views

Window {
    id: window
    width: 820
    height: 600
    visible: true
    required property RackInterface rack
    property alias rackView: view

    RackView {
        id: view
        anchors.fill: parent
        rack: window.rack
    }
}
)QML";

std::unique_ptr<QQuickWindow> makeWindow(QQmlEngine& engine, FixtureRack* rack) {
    QQmlComponent component(&engine);
    component.setData(windowSource, QUrl(u"qrc:/test/RackWindow.qml"_qs));
    // The explicit template argument stores the pointer as RackInterface*, the type the QML
    // property declares, not as FixtureRack*.
    std::unique_ptr<QObject> created(component.createWithInitialProperties(
        {{u"rack"_qs, QVariant::fromValue<RackInterface*>(rack)}}));
    if (!created) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    return std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow*>(created.release()));
}

// Depth first: the root itself can match, a parent comes before its children, and siblings keep
// their childItems() order. The root must not be null.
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

// Takes null so that a finder's result can be passed straight in. An item under a hidden ancestor
// counts as not visible, but one merely scrolled away still counts as visible.
bool shown(QQuickItem* item) {
    return item != nullptr && item->isVisible();
}

QQuickItem* rowFor(QQuickWindow* window, const QString& id) {
    for (QQuickItem* row : findAll(window->contentItem(), u"productRow"_qs)) {
        if (row->property("row").value<RackRow>().id() == id) {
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
    // The position is measured inside the list's first child item, so the current scroll offset
    // does not enter into it. With a list 400 high and content 1000 high, an item at 500 scrolls
    // to 300, one at 100 to 0 and one at 950 to 600.
    const qreal top = item->mapToItem(list->childItems().first(), QPointF(0, 0)).y();
    // Content shorter than the list would make this negative, and std::clamp needs its upper bound
    // to be no less than its lower one.
    const qreal most = std::max(0.0, list->property("contentHeight").toDouble() - list->height());
    list->setProperty("contentY", std::clamp(top - list->height() / 2, 0.0, most));
    QTest::qWait(30);
}

QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The click goes to the window at a position, not to the item, so the item must already be
// scrolled into view and uncovered.
void click(QQuickWindow* window, QQuickItem* item) {
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(item));
}

QColor colourAt(const QImage& image, QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // Item positions are in logical pixels and the grab is in device pixels: at a ratio of 2, a
    // centre of (100, 40) is read at (200, 80).
    const qreal scale = image.devicePixelRatio();
    return QColor(image.pixel((centre * scale).toPoint()));
}

int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

QImage screenshot(QQuickWindow* window, const QString& name) {
    QImage image = window->grabWindow();
    QDir().mkpath(u"screenshots"_qs);
    image.save(u"screenshots/rows-%1.png"_qs.arg(name));
    return image;
}

RackItem row(const QString& id, const QString& status, const QString& kind) {
    CatalogItem item;
    item.id = id;
    item.name = id.toUpper();
    item.summary = u"A summary of "_qs + id;
    item.kind = kind == u"pack"_qs ? CatalogItem::Kind::pack : CatalogItem::Kind::app;
    item.shape = kind == u"pack"_qs ? u"pack"_qs : u"glimra"_qs;
    item.version = u"2.0"_qs;
    item.file.size = 48'300'000;
    // Also the result for any status string that the branches below do not name.
    ItemStatus detected = ItemStatus::notInstalled();
    if (status == u"update"_qs) {
        detected = ItemStatus::update(u"1.2"_qs, u"1.4"_qs);
    } else if (status == u"upToDate"_qs) {
        detected = ItemStatus::upToDate(u"1.9"_qs);
    } else if (status == u"fromAppStore"_qs) {
        detected = ItemStatus::fromAppStore(u"1.9"_qs);
    }
    return RackItem{item, detected, {}};
}

void fill(FixtureRack* rack, RackInterface::PhaseKind phase) {
    RackItem withTray = row(u"loom"_qs, u"upToDate"_qs);
    withTray.expansions = {row(u"loom-strings"_qs, u"update"_qs, u"pack"_qs),
                           row(u"loom-winds"_qs, u"notInstalled"_qs, u"pack"_qs)};
    rack->setItems({row(u"reed"_qs, u"update"_qs), row(u"hollow"_qs, u"notInstalled"_qs), withTray,
                    row(u"bell"_qs, u"fromAppStore"_qs),
                    row(u"drum"_qs, u"upToDate"_qs, u"pack"_qs)});
    const auto announcement = [](const char* id, const char* when,
                                 const std::optional<QString>& link) {
        const QString name = QString::fromLatin1(id);
        return ComingItem{name,
                          name.toUpper(),
                          u"Coming soon: "_qs + name,
                          QString::fromLatin1(when),
                          std::nullopt,
                          link};
    };
    rack->setComing({announcement("tide", "SPRING 2027", u"https://example.com/tide"_qs),
                     announcement("fog", "LATER", std::nullopt)});
    // The default selection: what is missing or outdated, and a product's expansion that has
    // an update.
    rack->setTicked({u"reed"_qs, u"hollow"_qs, u"loom-strings"_qs});
    rack->setPhaseKind(phase);
}

} // namespace RowsFixture
