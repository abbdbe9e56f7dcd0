/*
 * Holds the theme list of a document and the current choice, and saves that choice as an id in the
 * settings. The constructor settles the first current theme; later changes go through use(const
 * OstrelTheme&), which writes the setting and then signals the views. The QML overload of use()
 * resolves its argument to a theme and hands it to that one.
 */
#include "ThemeStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The pointer aims into the caller's list, so it is good only while that list lives unchanged.
// With duplicate ids the first one wins.
const OstrelTheme* findID(const QList<OstrelTheme>& themes, const QString& id) {
    const auto found = std::find_if(themes.begin(), themes.end(),
                                    [&](const OstrelTheme& theme) { return theme.id == id; });
    return found == themes.end() ? nullptr : &*found;
}

std::optional<ThemeFile> resourceDocument() {
    QFile file(ThemeStore::resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ThemeFile::decode(file.readAll());
}

QVariantList qmlList(const QList<OstrelTheme>& themes) {
    QVariantList result;
    result.reserve(themes.size());
    for (const OstrelTheme& theme : themes)
        result.append(QVariant::fromValue(QmlTheme(theme)));
    return result;
}

} // namespace

ThemeStore::ThemeStore(std::optional<ThemeFile> document, std::unique_ptr<QSettings> settings,
                       QObject* parent)
    : QObject(parent), m_startID(document ? document->defaultID : u"default"_s),
      m_settings(std::move(settings)) {
    if (document)
        m_themes = document->themes;

    // Tries the saved id, the document's default, the first theme, then the built-in one. A saved
    // id that matches nothing stays in the settings until use() overwrites it. The settings
    // pointer must not be null.
    const QVariant saved = m_settings->value(settingKey);
    const OstrelTheme* chosen = nullptr;
    if (saved.isValid())
        chosen = findID(m_themes, saved.toString());
    if (!chosen && document)
        chosen = findID(m_themes, document->defaultID);
    if (!chosen && !m_themes.isEmpty())
        chosen = &m_themes.first();
    m_current = QmlTheme(chosen ? *chosen : OstrelTheme::fallback());
}

ThemeStore::~ThemeStore() = default;

ThemeStore* ThemeStore::shared() {
    // Made once, even when two threads ask first at the same time; it lives for the whole
    // run, so it is never deleted.
    static ThemeStore* const store = [] {
        // moveToThread() has to be called from the thread the object lives in, which holds here
        // because the same lambda creates it.
        auto* made = new ThemeStore(resourceDocument(),
                                    std::make_unique<QSettings>(u"Velkaro Audio"_s, u"Ostrel"_s));
        // Views and QML live on the main thread, whichever thread happened to ask first.
        if (QCoreApplication* application = QCoreApplication::instance())
            made->moveToThread(application->thread());
        return made;
    }();
    return store;
}

ThemeStore* ThemeStore::create(QQmlEngine*, QJSEngine* engine) {
    ThemeStore* store = shared();
    // Without this the engine could treat the store as its own and delete it, while shared() keeps
    // handing out the pointer.
    engine->setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}

QList<OstrelTheme> ThemeStore::themes(const QString& collection) const {
    QList<OstrelTheme> result;
    std::copy_if(m_themes.begin(), m_themes.end(), std::back_inserter(result),
                 [&](const OstrelTheme& theme) { return theme.collection == collection; });
    return result;
}

void ThemeStore::use(const OstrelTheme& theme) {
    // Saved before the comparison, so choosing the theme already shown still records its id, for
    // instance when it came from a fallback.
    m_settings->setValue(settingKey, theme.id);
    m_settings->sync();
    if (theme == m_current.theme())
        return;
    m_current = QmlTheme(theme);
    emit currentChanged();
}

QVariantList ThemeStore::qmlThemes() const {
    return qmlList(m_themes);
}

QVariantList ThemeStore::themesIn(const QString& collection) const {
    return qmlList(themes(collection));
}

void ThemeStore::use(const QVariant& theme) {
    // Strings are tested before numbers because toInt() would also convert the text "2": as a
    // string it is looked up as an id, as a number it picks the third theme.
    if (theme.metaType() == QMetaType::fromType<QmlTheme>()) {
        use(theme.value<QmlTheme>().theme());
    } else if (theme.metaType() == QMetaType::fromType<QString>()) {
        if (const OstrelTheme* found = findID(m_themes, theme.toString()))
            use(*found);
    } else if (bool isNumber = false; theme.toInt(&isNumber), isNumber) {
        const int index = theme.toInt();
        if (index >= 0 && index < m_themes.size())
            use(m_themes.at(index));
    }
}
