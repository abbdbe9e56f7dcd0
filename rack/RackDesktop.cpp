/*
 * Carries out the rack's actions that reach beyond its window: moving and relaunching the running
 * bundle, revealing packs, and opening applications or announcement links. Calls by id find their
 * entry first, do nothing when there is none, and pass it to the overload for its type.
 */
#include "HostCheck.h"
#include "Rack.h"

#include <QCoroFuture>
#include <QDir>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <ostrel/BuildSettings.h>

namespace {

const QString notMovedTitle = QStringLiteral("NOT MOVED");
const QString notMovedText =
    QStringLiteral("Ostrel couldn't copy itself there. Quit Ostrel, then drag it to your "
                   "Applications folder in Finder and open it from there.");

} // namespace

std::optional<QString> Rack::openHost() {
    return HostCheck::openHost();
}

bool Rack::ostrelMustMove() const {
    return m_options.runningBundle &&
           m_options.runningBundle->contains(QLatin1String("/AppTranslocation/"));
}

void Rack::moveToApplications() {
    // The returned task is dropped on purpose of the call: the coroutine starts at once and
    // carries on alone after its first wait.
    moveSelf();
}

QCoro::Task<> Rack::moveSelf() {
    // The rack may be destroyed while the copy runs; this pointer then turns null and is tested
    // before a member is touched again.
    QPointer<Rack> self(this);
    // The worker gets copies, so it never reads the rack's members from its own thread.
    const Installer installer = m_options.installer;
    const std::optional<QString> bundle = m_options.runningBundle;
    QFuture<std::optional<QString>> copy =
        QtConcurrent::run([installer, bundle]() -> std::optional<QString> {
            if (!bundle) {
                return std::nullopt;
            }
            // A failure becomes an empty result, so it ends in the same notice as having no
            // bundle.
            try {
                return installer.moveToApplications(*bundle);
            } catch (...) {
                return std::nullopt;
            }
        });
    const std::optional<QString> moved = co_await copy;
    if (!self) {
        co_return;
    }
    if (moved) {
        relaunch(moved);
    } else {
        setNotice(Notice{notMovedTitle, notMovedText});
    }
}

bool Rack::relaunch(const std::optional<QString>& bundle) {
    return m_options.desktop->relaunch(bundle ? *bundle
                                              : m_options.runningBundle.value_or(QString()));
}

void Rack::open(const CatalogItem& item) {
    if (item.kind == CatalogItem::Kind::pack) {
        m_options.desktop->reveal(
            QDir(m_options.installer.places.packs).filePath(item.folder.value_or(item.name)));
        return;
    }
    const QList<AppPart> parts = item.appParts();
    // first() needs a non-empty list, so an item without application parts opens nothing.
    if (parts.isEmpty()) {
        return;
    }
    m_options.desktop->openApplication(
        QDir(m_options.installer.places.applications).filePath(parts.first().path));
}

void Rack::open(const ComingItem& item) {
    if (!item.link) {
        return;
    }
    const QUrl url(*item.link, QUrl::StrictMode);
    // The address's scheme must be written exactly "https"; the parser would lower-case it.
    if (!url.isValid() || !item.link->startsWith(QLatin1String("https:")) ||
        url.scheme() != QLatin1String("https")) {
        return;
    }
    const QString domain = QString::fromUtf8(BuildSettings::webDomain);
    // QUrl gives the host in lower case, and the comparison below is case-sensitive, so the
    // built-in domain must be lower case too.
    const QString host = url.host();
    // The added dot limits the match to whole labels: for domain "a.b", host "x.a.b" passes and
    // "xa.b" does not.
    if (host != domain && !host.endsWith(QLatin1Char('.') + domain)) {
        return;
    }
    m_options.desktop->openURL(url);
}

void Rack::openItem(const QString& id) {
    if (const CatalogItem* item = findItem(id)) {
        open(*item);
    }
}

void Rack::openComing(const QString& id) {
    for (const ComingItem& item : m_coming) {
        if (item.id == id) {
            open(item);
            return;
        }
    }
}
