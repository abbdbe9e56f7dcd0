#pragma once

#include <QString>
#include <platform/TextError.h>

// Why a download produced no file. It carries no user sentence: the install run words its
// own message and only needs to tell a stop from every other failure.
class DownloadError : public TextError {
public:
    enum class Case {
        badURL,            // the address is not a usable absolute URL
        stopped,           // the job was stopped
        transport,         // no connection, timeout, lost connection
        tooSlow,           // the server sent too little for too long
        tooLarge,          // the server announced or sent more than the archive's size
        badServerResponse, // the final answer was not 200 (nor one of the answers below)
        insecureRedirect,  // the server sent the request on from https to plain http
        notFound,          // the final answer was 404 or 410; the detail is the status
        serverTrouble,     // the final answer was a 5xx; the detail is the status
        cantSave,          // the temporary file could not be written or kept
        undecodable,       // the body came in an encoding that cannot be undone, or broken
    };

    DownloadError(Case c, QString detail)
        : TextError(detail), m_case(c), m_detail(std::move(detail)) {}

    Case kind() const { return m_case; }
    const QString& detail() const { return m_detail; }

private:
    Case m_case;
    QString m_detail;
};
