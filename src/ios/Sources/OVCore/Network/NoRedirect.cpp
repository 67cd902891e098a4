/*
 * Hooks callers' callbacks onto the signals of a reply. `watch` copies each stored callback into
 * its connection, so reporting goes on even if this object is gone, and the connections end with
 * the reply.
 */
#include "Network/NoRedirect.h"

#include <QNetworkReply>

NoRedirect::NoRedirect(Progress progress, ChallengeHandler challenge)
    : m_progress(std::move(progress)), m_challenge(std::move(challenge)) {}

void NoRedirect::watch(QNetworkReply* reply) const {
    if (m_progress) {
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [progress = m_progress](qint64 sent, qint64 total) {
                             if (auto value = percent(sent, total))
                                 progress(*value);
                         });
    }
    if (m_challenge) {
        QObject::connect(reply, &QNetworkReply::encrypted, reply,
                         [challenge = m_challenge, reply] { challenge(reply, nullptr); });
        QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                         [challenge = m_challenge, reply](const QList<QSslError>& errors) {
                             challenge(reply, &errors);
                         });
    }
}

std::optional<int> NoRedirect::percent(qint64 sent, qint64 expected) {
    // Qt passes -1 for an unknown total; returning here also keeps the division below away from
    // zero.
    if (expected < 1)
        return std::nullopt;
    if (sent >= expected)
        return 100;
    // Integer division rounds down, so 199 of 200 gives 99.
    return int(std::max<qint64>(0, sent) * 100 / expected);
}
