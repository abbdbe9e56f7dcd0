/*
 * Decodes a JSON themes document into a ThemeFile, all or nothing. decode() parses the bytes, then
 * walks down through theme(), colors(), backdrop() and glow(), which fetch their values with small
 * typed readers. Those readers throw Rejected at the first value that does not fit, and the single
 * catch in decode() drops what was built so far. Contents are not judged here: colour texts,
 * number ranges and duplicate ids pass through as they are.
 */
#include "ThemeFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace {

// Thrown inside the decoder only; decode() turns it into an empty result.
struct Rejected {};

// The readers that take a key call this first, so absent and null fail in one place.
// QJsonObject::value() gives an undefined value for an absent key.
QJsonValue required(const QJsonObject& object, QLatin1StringView key) {
    QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        throw Rejected{};
    return value;
}

QString text(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = required(object, key);
    if (!value.isString())
        throw Rejected{};
    return value.toString();
}

double number(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = required(object, key);
    if (!value.isDouble())
        throw Rejected{};
    return value.toDouble();
}

qint64 integer(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = required(object, key);
    if (!value.isDouble())
        throw Rejected{};
    // toInteger() falls back to its argument for fractions and out-of-range values;
    // two different fallbacks tell a real integer apart.
    const qint64 low = value.toInteger(0);
    // For 40 both calls give 40. For 1.5 they give 0 and 1, so the value is rejected. A real 0 or
    // 1 gives the same result twice and passes.
    if (low != value.toInteger(1))
        throw Rejected{};
    return low;
}

QJsonObject object(const QJsonValue& value) {
    if (!value.isObject())
        throw Rejected{};
    return value.toObject();
}

QJsonArray array(const QJsonValue& value) {
    if (!value.isArray())
        throw Rejected{};
    return value.toArray();
}

QStringList texts(const QJsonValue& value) {
    QStringList result;
    for (const auto& entry : array(value)) {
        if (!entry.isString())
            throw Rejected{};
        result.append(entry.toString());
    }
    return result;
}

QStringList texts(const QJsonObject& object, QLatin1StringView key) {
    return texts(required(object, key));
}

OstrelTheme::Colors colors(const QJsonObject& o) {
    return {
        .caseTop = text(o, "caseTop"_L1),
        .caseBottom = text(o, "caseBottom"_L1),
        .caseText = text(o, "caseText"_L1),
        .panel = text(o, "panel"_L1),
        .panelEdge = text(o, "panelEdge"_L1),
        .labelText = text(o, "labelText"_L1),
        .keyLight = text(o, "keyLight"_L1),
        .ink = text(o, "ink"_L1),
        .knobCapTop = text(o, "knobCapTop"_L1),
        .knobCapBottom = text(o, "knobCapBottom"_L1),
        .sharedModule = text(o, "sharedModule"_L1),
        .lampOn = text(o, "lampOn"_L1),
        .namePlate = text(o, "namePlate"_L1),
        .namePlateBorder = text(o, "namePlateBorder"_L1),
        .trackColors = texts(o, "trackColors"_L1),
    };
}

OstrelTheme::Glow glow(const QJsonObject& o) {
    return {
        .x = number(o, "x"_L1),
        .y = number(o, "y"_L1),
        .radius = number(o, "radius"_L1),
        .strength = number(o, "strength"_L1),
        .breathes = number(o, "breathes"_L1),
        .color = text(o, "color"_L1),
    };
}

OstrelTheme::Backdrop backdrop(const QJsonObject& o) {
    OstrelTheme::Backdrop result{
        .mesh = texts(o, "mesh"_L1),
        .flow = number(o, "flow"_L1),
        .stars = integer(o, "stars"_L1),
        .motions = texts(o, "motions"_L1),
        .glows = {},
    };
    // Glows keep their document order. An entry that is not an object throws out of the loop, and
    // an empty array leaves the backdrop without glows.
    for (const auto& entry : array(required(o, "glows"_L1)))
        result.glows.append(glow(object(entry)));
    return result;
}

OstrelTheme theme(const QJsonObject& o) {
    OstrelTheme result;
    result.id = text(o, "id"_L1);
    result.name = text(o, "name"_L1);
    result.about = text(o, "about"_L1);
    result.collection = text(o, "collection"_L1);
    result.colors = colors(object(required(o, "colors"_L1)));
    const QJsonObject palette = object(required(o, "palette"_L1));
    result.palette = {.accent = text(palette, "accent"_L1), .glow = text(palette, "glow"_L1)};
    // Read without required(), as this key may be absent or null; the optional then stays empty.
    // Any other value must be an array of strings, and [] gives a present but empty list.
    const QJsonValue gradient = o.value("panelGradient"_L1);
    if (!gradient.isUndefined() && !gradient.isNull())
        result.panelGradient = texts(gradient);
    result.backdrop = backdrop(object(required(o, "backdrop"_L1)));
    result.glowStrength = number(o, "glowStrength"_L1);
    return result;
}

} // namespace

std::optional<ThemeFile> ThemeFile::decode(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Malformed JSON and a top level that is not an object are turned away before the decoder
    // runs, so the code below can rely on an object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        const QJsonObject top = document.object();
        ThemeFile file;
        // The id is not matched against the themes here; ThemeStore falls back to its first theme
        // when none has it.
        file.defaultID = text(top, "default"_L1);
        for (const auto& entry : array(required(top, "themes"_L1)))
            file.themes.append(theme(object(entry)));
        return file;
    } catch (const Rejected&) {
        return std::nullopt;
    }
}
