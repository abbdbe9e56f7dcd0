/*
 * Builds theme documents for the tests and alters them. distinctTheme makes a theme, themeJson and
 * documentJson turn themes into JSON, and replacedAt returns a copy with one place changed. The
 * key names are written out here on their own, so a key the decoder reads under another name shows
 * up as a failing round trip.
 */
#include "ThemeJson.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

QJsonArray textArray(const QStringList& texts) {
    return QJsonArray::fromStringList(texts);
}

} // namespace

QJsonObject themeJson(const OstrelTheme& t) {
    const OstrelTheme::Colors& c = t.colors;
    QJsonObject colors{
        {u"caseTop"_s, c.caseTop},
        {u"caseBottom"_s, c.caseBottom},
        {u"caseText"_s, c.caseText},
        {u"panel"_s, c.panel},
        {u"panelEdge"_s, c.panelEdge},
        {u"labelText"_s, c.labelText},
        {u"keyLight"_s, c.keyLight},
        {u"ink"_s, c.ink},
        {u"knobCapTop"_s, c.knobCapTop},
        {u"knobCapBottom"_s, c.knobCapBottom},
        {u"sharedModule"_s, c.sharedModule},
        {u"lampOn"_s, c.lampOn},
        {u"namePlate"_s, c.namePlate},
        {u"namePlateBorder"_s, c.namePlateBorder},
        {u"trackColors"_s, textArray(c.trackColors)},
    };
    // The order of the glows is kept, because paths in the tests address them by index.
    QJsonArray glows;
    for (const OstrelTheme::Glow& g : t.backdrop.glows) {
        glows.append(QJsonObject{{u"x"_s, g.x},
                                 {u"y"_s, g.y},
                                 {u"radius"_s, g.radius},
                                 {u"strength"_s, g.strength},
                                 {u"breathes"_s, g.breathes},
                                 {u"color"_s, g.color}});
    }
    QJsonObject backdrop{
        {u"mesh"_s, textArray(t.backdrop.mesh)},
        {u"flow"_s, t.backdrop.flow},
        {u"stars"_s, t.backdrop.stars},
        {u"motions"_s, textArray(t.backdrop.motions)},
        {u"glows"_s, glows},
    };
    QJsonObject theme{
        {u"id"_s, t.id},
        {u"name"_s, t.name},
        {u"about"_s, t.about},
        {u"collection"_s, t.collection},
        {u"colors"_s, colors},
        {u"palette"_s, QJsonObject{{u"accent"_s, t.palette.accent}, {u"glow"_s, t.palette.glow}}},
        {u"backdrop"_s, backdrop},
        {u"glowStrength"_s, t.glowStrength},
    };
    // Without a gradient the key is left out, which the decoder reads as no gradient. An empty
    // list is still written, as [].
    if (t.panelGradient)
        theme.insert(u"panelGradient"_s, textArray(*t.panelGradient));
    return theme;
}

QJsonObject documentJson(const QString& defaultID, const QList<OstrelTheme>& themes) {
    QJsonArray list;
    for (const OstrelTheme& theme : themes)
        list.append(themeJson(theme));
    return QJsonObject{{u"default"_s, defaultID}, {u"themes"_s, list}};
}

// Walks down one key per call and rebuilds the containers on the way back, leaving the caller's
// document as it was. For "themes", "1", "id" it copies the root object, then the list, then the
// second theme, and sets the id in that last copy.
QJsonValue replacedAt(const QJsonValue& root, QStringList path, const QJsonValue& value) {
    if (path.isEmpty())
        return value;
    const QString key = path.takeFirst();
    if (root.isArray()) {
        QJsonArray array = root.toArray();
        // The index must exist in the list; a key that is no number turns into 0.
        const int index = key.toInt();
        // Removal has to happen in the container that holds the entry, so it is caught one step
        // before the path runs out.
        if (value.isUndefined() && path.isEmpty())
            array.removeAt(index);
        else
            array[index] = replacedAt(array.at(index), path, value);
        return array;
    }
    // Anything but a list is treated as an object, and a key it lacks is added. That is how tests
    // put in unknown keys.
    QJsonObject object = root.toObject();
    if (value.isUndefined() && path.isEmpty())
        object.remove(key);
    else
        object[key] = replacedAt(object.value(key), path, value);
    return object;
}

OstrelTheme distinctTheme(const QString& id, const QString& collection) {
    int next = 0;
    // Counts up in two hexadecimal digits: #000001, #000002 and so on to #00001b for the 27th and
    // last. The count restarts with each call, so two themes made here share their colours and
    // differ in id and the texts made from it, and in collection if another is passed.
    const auto colour = [&next] { return u"#0000%1"_s.arg(++next, 2, 16, QLatin1Char('0')); };
    OstrelTheme t;
    t.id = id;
    t.name = id.toUpper();
    t.about = u"ABOUT "_s + id;
    t.collection = collection;
    // Braces are evaluated from left to right, so the numbers follow the order of the members: the
    // 14 single colours take 01 to 0e and the track colours 0f to 12.
    t.colors = {colour(), colour(), colour(), colour(), colour(),
                colour(), colour(), colour(), colour(), colour(),
                colour(), colour(), colour(), colour(), {colour(), colour(), colour(), colour()}};
    t.palette = {colour(), colour()};
    t.panelGradient = QStringList{colour(), colour()};
    t.backdrop = {
        .mesh = {colour(), colour(), colour()},
        .flow = 0.75,
        .stars = 12,
        .motions = {u"snow"_s, u"rain"_s},
        .glows = {{0.1, 0.2, 0.3, 0.4, 0.5, colour()}, {0.6, 0.7, 0.8, 0.9, 1.0, colour()}}};
    t.glowStrength = 0.25;
    return t;
}
