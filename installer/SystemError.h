#pragma once

#include <QString>
#include <platform/TextError.h>

// A failure the operating system reported (a file that cannot be opened or listed, a tool
// that cannot be started). It is passed to the caller unchanged, not turned into an
// InstallError.
class SystemError : public TextError {
public:
    explicit SystemError(QString message) : TextError(message), m_message(std::move(message)) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};
