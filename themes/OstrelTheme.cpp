/*
 * Builds the theme that needs no document and keeps one shared instance of it. QmlTheme copies it
 * for a default-constructed value, and ThemeStore shows it when its list yields no theme.
 */
#include "OstrelTheme.h"

using namespace Qt::StringLiterals;

namespace {

OstrelTheme makeFallback() {
    OstrelTheme theme;
    theme.id = u"default"_s;
    theme.name = u"DEFAULT"_s;
    theme.about = u"VIOLET GAS CLOUDS"_s;
    theme.collection = u"CLASSIC"_s;
    theme.colors = {
        .caseTop = u"#2E0F50"_s,
        .caseBottom = u"#080623"_s,
        .caseText = u"#F8F5FD"_s,
        .panel = u"#191231"_s,
        .panelEdge = u"#0D0919"_s,
        .labelText = u"#F8F5FD"_s,
        .keyLight = u"#F8E5F8"_s,
        .ink = u"#0E0A1B"_s,
        .knobCapTop = u"#352E4A"_s,
        .knobCapBottom = u"#0D0919"_s,
        .sharedModule = u"#120C22"_s,
        .lampOn = u"#FD6CD4"_s,
        .namePlate = u"#160F2A"_s,
        .namePlateBorder = u"#F8F5FD"_s,
        .trackColors = {u"#FD7277"_s, u"#FDCCAC"_s, u"#FFEBA1"_s, u"#6FDA75"_s, u"#01F8E5"_s,
                        u"#6CC9FD"_s, u"#AA9AFC"_s, u"#FF94DD"_s},
    };
    theme.palette = {.accent = u"#FD6CD4"_s, .glow = u"#5BF3E3"_s};
    // Setting this list engages the optional, so QmlTheme::panelColors() returns these three
    // colours and not the flat panel colour.
    theme.panelGradient = QStringList{u"#300E42"_s, u"#0E1135"_s, u"#001528"_s};
    theme.backdrop = {
        .mesh = {u"#3B0F67"_s, u"#120F40"_s, u"#870168"_s, u"#080C30"_s, u"#58056B"_s, u"#2A0D4E"_s,
                 u"#07494C"_s, u"#041239"_s, u"#2C1262"_s},
        .flow = 1.0,
        .stars = 40,
        .motions = {u"twinkle"_s},
        .glows = {},
    };
    theme.glowStrength = 0.9;
    return theme;
}

} // namespace

const OstrelTheme& OstrelTheme::fallback() {
    // Built on the first call, once even with several threads, and kept until the program ends, so
    // callers may hold on to the reference.
    static const OstrelTheme theme = makeFallback();
    return theme;
}
