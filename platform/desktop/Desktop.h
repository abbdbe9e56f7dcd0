#pragma once

// macOS: /usr/bin/open (a stand-in here) and NSApplication terminate:.

#include <QString>
#include <QUrl>

// What the program asks of the desktop: opening things for the user, and quitting to come
// back from another copy. One small interface, so that tests can watch these requests
// without the test process opening windows or ending.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Starts the bundle at `bundle` a second after this process has gone, then quits. False,
    // and this process goes on, when the relaunch could not be set off.
    virtual bool relaunch(const QString& bundle) = 0;
    virtual void openApplication(const QString& bundle) = 0;
    virtual void openURL(const QUrl& url) = 0;
    // Shows `path` selected in the file browser.
    virtual void reveal(const QString& path) = 0;
};

// The real desktop: the system's "open" tool, and quitting the application.
class SystemDesktop final : public Desktop {
public:
    bool relaunch(const QString& bundle) override;
    void openApplication(const QString& bundle) override;
    void openURL(const QUrl& url) override;
    void reveal(const QString& path) override;

    // The shell line that reopens the bundle named by the shell's $0 after a second.
    static QString relaunchCommand();
};
