#pragma once

// macOS: no system call: plain C++ shared by every platform.

#include <QByteArray>
#include <QString>
#include <exception>

// The base of the program's own errors: an exception whose description is text the program
// already holds (a user's sentence, what the system reported). what() gives that text in
// UTF-8, made once when the error is, so that it lives exactly as long as the error.
class TextError : public std::exception {
public:
    const char* what() const noexcept override { return m_what.constData(); }

protected:
    explicit TextError(const QString& text) : m_what(text.toUtf8()) {}

private:
    QByteArray m_what;
};
