#pragma once

#include <QString>
#include <platform/TextError.h>

// A failure of the installer, carrying the text its user message is built from.
class InstallError : public TextError {
public:
    enum class Case {
        damaged,
        notOurs,
        wrongContents,
        cantWrite,
        stepFailed,
        notListed,
        ownFolder,
        inTheWay,
    };

    static InstallError damaged(const QString& name) { return {Case::damaged, name}; }
    static InstallError notOurs(const QString& name) { return {Case::notOurs, name}; }
    static InstallError wrongContents(const QString& name) { return {Case::wrongContents, name}; }
    static InstallError cantWrite(const QString& path) { return {Case::cantWrite, path}; }
    static InstallError stepFailed(const QString& message) { return {Case::stepFailed, message}; }
    static InstallError notListed(const QString& name) { return {Case::notListed, name}; }
    // The program's own support folder cannot be written: no administrator rights would help.
    static InstallError ownFolder(const QString& path) { return {Case::ownFolder, path}; }
    // Something that is not the program's (a link, a folder, a pipe) sits at the name of one
    // of the program's own files.
    static InstallError inTheWay(const QString& path) { return {Case::inTheWay, path}; }

    // The sentence the unpacking tool's failure carries.
    static QString unpackFailedMessage() {
        return QStringLiteral("A download couldn't be unpacked. Try again.");
    }

    Case kind() const { return m_case; }
    const QString& text() const { return m_text; }
    // The complete sentence the user sees.
    QString errorDescription() const { return describe(m_case, m_text); }

    bool operator==(const InstallError& other) const {
        return m_case == other.m_case && m_text == other.m_text;
    }

private:
    InstallError(Case c, QString text)
        : TextError(describe(c, text)), m_case(c), m_text(std::move(text)) {}
    static QString describe(Case c, const QString& text);

    Case m_case;
    QString m_text;
};
