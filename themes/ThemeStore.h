#pragma once

#include <QObject>
#include <QSettings>
#include <QVariantList>
#include <QtQmlIntegration>
#include <memory>
#include <optional>
#include <themes/OstrelTheme.h>
#include <themes/QmlTheme.h>
#include <themes/ThemeFile.h>

class QJSEngine;
class QQmlEngine;

// The themes the program carries and the one in use. One store lives for the whole run
// (shared()); views read `current` and redraw when it changes, the picker calls use().
class ThemeStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QmlTheme current READ qmlCurrent NOTIFY currentChanged)
    Q_PROPERTY(QVariantList themes READ qmlThemes CONSTANT)
    Q_PROPERTY(QString startID READ startID CONSTANT)

public:
    // Where the shared store finds its document in the program's resources.
    static inline const QString resourcePath = QStringLiteral(":/ostrel/themes.json");
    // The user setting that remembers the chosen theme's id.
    static inline const QString settingKey = QStringLiteral("ostrelTheme");

    // A store over a decoded document (or none) that remembers its choice in `settings`.
    ThemeStore(std::optional<ThemeFile> document, std::unique_ptr<QSettings> settings,
               QObject* parent = nullptr);
    ~ThemeStore() override;

    // The program's one store, made on first use from the resource document and the user's
    // settings; safe to call from several threads at once.
    static ThemeStore* shared();
    // For the QML engine: the shared store, which stays owned by C++.
    static ThemeStore* create(QQmlEngine*, QJSEngine* engine);

    const QList<OstrelTheme>& themes() const { return m_themes; }
    // The themes of one collection, compared exactly, in document order.
    QList<OstrelTheme> themes(const QString& collection) const;
    const QString& startID() const { return m_startID; }
    const OstrelTheme& current() const { return m_current.theme(); }

    // Makes `theme` the current one and remembers its id; it need not be one of themes().
    void use(const OstrelTheme& theme);

    QmlTheme qmlCurrent() const { return m_current; }
    QVariantList qmlThemes() const;
    Q_INVOKABLE QVariantList themesIn(const QString& collection) const;
    // From QML: a theme value, an index into `themes`, or an id (the first theme with it).
    // Anything that names no theme is ignored.
    Q_INVOKABLE void use(const QVariant& theme);

signals:
    void currentChanged();

private:
    QList<OstrelTheme> m_themes;
    QString m_startID;
    QmlTheme m_current;
    std::unique_ptr<QSettings> m_settings;
};
