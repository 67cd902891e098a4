#pragma once

#include "Errors/ReadableError.h"

#include <QNetworkReply>
#include <QString>

//! The error of a server call. Its description is the Chinese text the person reads.
class APIError : public ReadableError {
public:
    //! TooLarge: the reply passed the size cap of its call and was not received further.
    enum class Kind { Http, InvalidAddress, InvalidResponse, TooLarge };

    static APIError http(int status, QString serverText, QString errcode = {});
    static APIError invalidAddress() { return APIError(Kind::InvalidAddress); }
    //! A file name or folder that must not become a path: InvalidAddress, worded for the name.
    static APIError unsafeFileName();
    static APIError invalidResponse() { return APIError(Kind::InvalidResponse); }
    static APIError tooLarge() { return APIError(Kind::TooLarge); }

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const QString& serverText() const { return m_serverText; }
    //! The Matrix "errcode" of a refused raw transfer's body, for decisions only (never shown).
    const QString& errcode() const { return m_errcode; }

    bool isUnauthorized() const { return m_kind == Kind::Http && m_status == 401; }

private:
    explicit APIError(Kind kind, int status = 0, QString serverText = {}, bool fileName = false);

    Kind m_kind;
    int m_status;
    QString m_serverText;
    QString m_errcode;
};

//! A transport failure (no network, connection lost, time-out, cancellation, a reply cut short)
//! as the network layer reported it. Its description is our own Chinese text for the code; the
//! platform's own wording is kept as `detail` and never shown.
class TransportError : public ReadableError {
public:
    explicit TransportError(QNetworkReply::NetworkError code, QString detail = {});

    QNetworkReply::NetworkError code() const { return m_code; }
    bool isCancelled() const { return m_code == QNetworkReply::OperationCanceledError; }
    bool isTimeout() const { return m_code == QNetworkReply::TimeoutError; }
    const QString& detail() const { return m_detail; }

    static TransportError cancelled();
    //! True for the codes of a failed connection or transfer, false for those Qt derives from an
    //! HTTP status (the status itself tells those).
    static bool isTransportFailure(QNetworkReply::NetworkError code);

private:
    QNetworkReply::NetworkError m_code;
    QString m_detail;
};

//! Whether the error is the transport's cancellation (a stop asked for, not a failure).
bool isCancellation(const std::exception_ptr& error);

//! The standard reason phrase of an HTTP status, the server text of errors that carry none.
QString standardReasonPhrase(int status);
