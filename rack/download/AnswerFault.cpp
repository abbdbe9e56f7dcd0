/*
 * Sorts a finished reply into one fault by its network error and HTTP status.
 */
#include "AnswerFault.h"

#include <QNetworkReply>

int answerStatusOf(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

AnswerFault answerFaultOf(const QNetworkReply* reply) {
    if (reply->error() == QNetworkReply::InsecureRedirectError) {
        return AnswerFault::insecureRedirect;
    }
    const int status = answerStatusOf(reply);
    if (status == 404 || status == 410) {
        return AnswerFault::notFound;
    }
    if (status >= 500 && status < 600) {
        return AnswerFault::serverTrouble;
    }
    // The status alone is not enough: a connection broken midway through the body keeps its 200
    // but sets an error, giving other.
    if (status == 200 && reply->error() == QNetworkReply::NoError) {
        return AnswerFault::none;
    }
    return AnswerFault::other;
}
