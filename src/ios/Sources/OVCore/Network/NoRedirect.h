#pragma once

#include <QList>
#include <QSslError>

#include <functional>
#include <optional>

class QNetworkReply;

//! What every reply of the client passes through: redirects are never followed (the transport runs
//! with the manual redirect policy, so a 3xx reply is the reply), upload progress is reported as a
//! whole percentage, and each TLS handshake is handed to the challenge handler.
class NoRedirect {
public:
    using Progress = std::function<void(int)>;
    //! Called once a handshake completed (errors null) or failed verification (the errors). With no
    //! handler Qt's default verification stands.
    using ChallengeHandler = std::function<void(QNetworkReply*, const QList<QSslError>* errors)>;

    explicit NoRedirect(Progress progress = {}, ChallengeHandler challenge = {});

    void watch(QNetworkReply* reply) const;

    //! The integer percentage of `sent` over `expected`, capped at 100; none while the total is
    //! unknown.
    static std::optional<int> percent(qint64 sent, qint64 expected);

private:
    Progress m_progress;
    ChallengeHandler m_challenge;
};
