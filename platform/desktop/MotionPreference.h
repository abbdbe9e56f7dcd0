#pragma once

// macOS: NSWorkspace accessibilityDisplayShouldReduceMotion (gsettings here).

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <optional>

// Whether the desktop asks programs to keep still, followed while the program runs: a change
// of the setting is announced at once.
//
// On macOS this is NSWorkspace.shared.accessibilityDisplayShouldReduceMotion, observed through
// NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification. On Linux it is GNOME's
// org.gnome.desktop.interface enable-animations, the one widely used switch: read with
// `gsettings get`, then followed through a `gsettings monitor` child that lives as long as
// this object. Without gsettings (another desktop) motion stays on. The reading is not waited
// for: it answers through reducesMotionChanged like any later change, so a slow desktop
// never holds the window's first frame (a reading that takes more than 2 s is given up).
class MotionPreference : public QObject {
    Q_OBJECT

public:
    explicit MotionPreference(QObject* parent = nullptr);
    ~MotionPreference() override;

    bool reducesMotion() const { return m_reduces; }

    // Reads the output of `gsettings get org.gnome.desktop.interface enable-animations`.
    static bool reducesMotionFromGSettings(const QByteArray& output);
    // Reads one line of `gsettings monitor` ("enable-animations: false"); none for a line
    // about anything else.
    static std::optional<bool> reducesMotionFromMonitorLine(const QByteArray& line);

signals:
    void reducesMotionChanged();

private:
    void readMonitor();
    void readingFinished();
    void setReduces(bool reduces);

    QProcess m_monitor;
    QProcess m_reading;
    QByteArray m_partLine;
    bool m_reduces = false;
    // Set by the first line of the watcher, which is never older than the reading.
    bool m_watched = false;
};
