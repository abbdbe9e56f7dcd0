#include "MotionPreference.h"

#include <QStandardPaths>
#include <QTimer>

namespace {

const QString schema = QStringLiteral("org.gnome.desktop.interface");
const QString key = QStringLiteral("enable-animations");
// How long the first reading may take before it is given up and motion stays as it is.
constexpr int readingLimit = 2000;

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

    m_reading.setStandardErrorFile(QProcess::nullDevice());
    connect(&m_reading, &QProcess::finished, this, &MotionPreference::readingFinished);
    m_reading.start(gsettings, {QStringLiteral("get"), schema, key});
    QTimer::singleShot(readingLimit, this, [this] {
        if (m_reading.state() != QProcess::NotRunning) {
            m_reading.kill();
        }
    });
}

MotionPreference::~MotionPreference() {
    // Neither child is left behind: the watcher never ends by itself, and a reading may still
    // be under way. Both are ended and waited for here.
    for (QProcess* child : {&m_reading, &m_monitor}) {
        if (child->state() != QProcess::NotRunning) {
            child->disconnect(this);
            child->kill();
            child->waitForFinished();
        }
    }
}

bool MotionPreference::reducesMotionFromGSettings(const QByteArray& output) {
    return output.trimmed() == "false";
}

std::optional<bool> MotionPreference::reducesMotionFromMonitorLine(const QByteArray& line) {
    const QByteArray prefix = key.toLatin1() + ':';
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith(prefix)) {
        return std::nullopt;
    }
    return reducesMotionFromGSettings(trimmed.mid(prefix.size()));
}

void MotionPreference::readMonitor() {
    m_partLine += m_monitor.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_partLine.indexOf('\n')) >= 0) {
        const QByteArray line = m_partLine.left(end);
        m_partLine.remove(0, end + 1);
        const std::optional<bool> reduces = reducesMotionFromMonitorLine(line);
        if (reduces) {
            m_watched = true;
            setReduces(*reduces);
        }
    }
    // What is left is one unfinished line; a watcher that never ends one must not grow it
    // without end. Complete lines read together with it were taken above, not dropped.
    if (m_partLine.size() > 4096) {
        m_partLine.clear();
    }
}

void MotionPreference::readingFinished() {
    if (!m_watched && m_reading.exitStatus() == QProcess::NormalExit && m_reading.exitCode() == 0) {
        setReduces(reducesMotionFromGSettings(m_reading.readAllStandardOutput()));
    }
}

void MotionPreference::setReduces(bool reduces) {
    if (reduces != m_reduces) {
        m_reduces = reduces;
        emit reducesMotionChanged();
    }
}
