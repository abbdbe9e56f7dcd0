#pragma once

#include "FixtureRack.h"

#include <QImage>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <memory>
#include <rack/RackItem.h>

class QQmlEngine;

// Helpers for the tests that load the product rows, the start bar and the theme picker.
namespace RowsFixture {

// What every view test sets up once before its first window: the theme store kept in a test
// folder (it remembers picks in the user's settings) on the default theme, the window
// renderer and the panel fonts. False when the fonts cannot be installed.
bool prepareViews();

// The window's root view over a rack whose fields the test sets directly, and which records
// the operations the views call. The window takes the rack as its required property "rack".
extern const char windowSource[];

// Makes that window over the rack; null (with the reason in the test's output) on failure.
std::unique_ptr<QQuickWindow> makeWindow(QQmlEngine& engine, FixtureRack* rack);

// Every item of the visual tree (repeaters' and loaders' items included) with that name.
QList<QQuickItem*> findAll(QQuickItem* root, const QString& name);
QQuickItem* findOne(QQuickItem* root, const QString& name);
// Whether the item is there and visible.
bool shown(QQuickItem* item);

// The product row (big or small) drawn for the rack row with that id.
QQuickItem* rowFor(QQuickWindow* window, const QString& id);
// A named item inside a row.
QQuickItem* inRow(QQuickWindow* window, const QString& id, const QString& name);

// Scrolls the window's product list so that the item is in view, and lets the window draw.
void bringIntoView(QQuickWindow* window, QQuickItem* item);

QPoint centreOf(QQuickItem* item);
void click(QQuickWindow* window, QQuickItem* item);
// The colour drawn at an item's centre.
QColor colourAt(const QImage& image, QQuickItem* item);
// How far apart two colours are, the largest of the three channel differences.
int distance(const QColor& a, const QColor& b);

// Saves a window grab under screenshots/ in the build folder for people to look at.
QImage screenshot(QQuickWindow* window, const QString& name);

// A rack row: status "update" (1.2 to 1.4), "upToDate" or "fromAppStore" (1.9 there), or
// "notInstalled"; the catalog has version 2.0 and a 48.3 MB archive.
RackItem row(const QString& id, const QString& status, const QString& kind = u"app"_qs);

// Gives the fixture rack one row of every kind the rows distinguish (an update, a missing
// product, an installed one with two expansions in its tray, an App Store copy and an
// installed pack), two announcements (one with a link, one without) and the default ticks.
void fill(FixtureRack* rack, RackInterface::PhaseKind phase);

} // namespace RowsFixture
