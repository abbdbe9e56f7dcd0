#pragma once

#include <QObject>

// Asks a running job to stop. A download in flight listens for `stopped` and ends its
// transfer; a download about to start sees `isStopped` and does not begin.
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

signals:
    void stopped();

private:
    bool m_stopped = false;
};
