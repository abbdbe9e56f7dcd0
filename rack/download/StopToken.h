#pragma once

#include <QFile>
#include <QObject>
#include <QStringList>

// Asks a running job to stop. A download in flight listens for `stopped` and ends its
// transfer; a download about to start sees `isStopped` and does not begin.
//
// It also knows the files the job has made (a download's file from the moment it exists), so
// that a job given up with the program's end leaves none of them: the program quits at once
// and never waits for the job to clean up after itself.
class StopToken : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isStopped() const { return m_stopped; }

    void stop() {
        if (!m_stopped) {
            m_stopped = true;
            emit stopped();
        }
    }

    // Notes a file the job has made and owns.
    void own(const QString& path) { m_owned.append(path); }
    // Removes every file the job owns that is still there.
    void removeOwned() {
        for (const QString& path : std::as_const(m_owned)) {
            QFile::remove(path);
        }
        m_owned.clear();
    }

signals:
    void stopped();

private:
    bool m_stopped = false;
    QStringList m_owned;
};
