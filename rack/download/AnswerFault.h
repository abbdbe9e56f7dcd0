#pragma once

class QNetworkReply;

// What went wrong with a finished answer from the server, told apart as far as the user can
// do something different about it.
enum class AnswerFault {
    none,             // a 200 answer, complete
    insecureRedirect, // the server sent the request on from https to plain http; not followed
    notFound,         // 404 or 410: the file is not (or no longer) where the address says
    serverTrouble,    // a 5xx answer: the server failed, not the request
    other,            // no answer, a broken connection, or any other status
};

// The fault of `reply`, which has finished.
AnswerFault answerFaultOf(const QNetworkReply* reply);

// The final HTTP status of `reply`; 0 when there was none.
int answerStatusOf(const QNetworkReply* reply);
