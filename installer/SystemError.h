#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A failure the operating system reported (a file that cannot be opened or listed, a tool
// that cannot be started). It is passed to the caller unchanged, not turned into an
// InstallError.
class SystemError : public std::exception {
public:
    explicit SystemError(QString message) : m_message(std::move(message)) {}

    const QString& message() const { return m_message; }
    const char* what() const noexcept override {
        m_what = m_message.toUtf8();
        return m_what.constData();
    }

private:
    QString m_message;
    mutable QByteArray m_what;
};
