/*
 * Tracks whether the desktop asks for less motion, by running gsettings twice: a short "get" for
 * the starting value and a lasting "monitor" for changes. Monitor output is gathered in
 * m_partLine, cut into lines and compared with m_reduces, and the signal goes out only when the
 * value differs. Without gsettings the starting value simply stays.
 */
#include "MotionPreference.h"

#include <QStandardPaths>

namespace {

const QString schema = QStringLiteral("org.gnome.desktop.interface");
const QString key = QStringLiteral("enable-animations");

} // namespace

MotionPreference::MotionPreference(QObject* parent) : QObject(parent) {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) {
        return;
    }
    // Watching starts before the first reading, so a change between the two is not lost.
    m_monitor.setStandardErrorFile(QProcess::nullDevice());
    connect(&m_monitor, &QProcess::readyReadStandardOutput, this, &MotionPreference::readMonitor);
    m_monitor.start(gsettings, {QStringLiteral("monitor"), schema, key});

    QProcess reading;
    reading.setStandardErrorFile(QProcess::nullDevice());
    reading.start(gsettings, {QStringLiteral("get"), schema, key});
    // Holds up the constructor for at most two seconds before giving up; false also comes back
    // when the tool could not start.
    if (!reading.waitForFinished(2000)) {
        reading.kill();
        // The local QProcess must have ended before it goes out of scope.
        reading.waitForFinished();
        return;
    }
    if (reading.exitStatus() == QProcess::NormalExit && reading.exitCode() == 0) {
        m_reduces = reducesMotionFromGSettings(reading.readAllStandardOutput());
    }
}

MotionPreference::~MotionPreference() {
    // The watcher never ends by itself; it is ended and waited for here.
    if (m_monitor.state() != QProcess::NotRunning) {
        m_monitor.kill();
        m_monitor.waitForFinished();
    }
}

bool MotionPreference::reducesMotionFromGSettings(const QByteArray& output) {
    // The setting says that animations are on, so "false" means reduced motion; other text, empty
    // output included, counts as not reduced.
    return output.trimmed() == "false";
}

std::optional<bool> MotionPreference::reducesMotionFromMonitorLine(const QByteArray& line) {
    const QByteArray prefix = key.toLatin1() + ':';
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith(prefix)) {
        return std::nullopt;
    }
    // For "enable-animations: false" the rest is " false", which is trimmed again and gives true.
    return reducesMotionFromGSettings(trimmed.mid(prefix.size()));
}

void MotionPreference::readMonitor() {
    // Output arrives in pieces of any length: "enable-anim" waits here until "ations: false" and
    // its line break follow.
    m_partLine += m_monitor.readAllStandardOutput();
    // A watcher that never writes a line break must not grow without end.
    if (m_partLine.size() > 4096) {
        m_partLine.clear();
    }
    qsizetype end = 0;
    while ((end = m_partLine.indexOf('\n')) >= 0) {
        const QByteArray line = m_partLine.left(end);
        m_partLine.remove(0, end + 1);
        const std::optional<bool> reduces = reducesMotionFromMonitorLine(line);
        if (reduces && *reduces != m_reduces) {
            // Stored before the signal, so a slot that asks for the value gets the new one.
            m_reduces = *reduces;
            emit reducesMotionChanged();
        }
    }
}
