#pragma once

#include <QNetworkReply>
#include <QString>

#include <exception>
#include <string>

//! The error of a server call. Its description is the Chinese text the person reads.
class APIError : public std::exception {
public:
    enum class Kind { Http, InvalidAddress, InvalidResponse };

    static APIError http(int status, QString serverText);
    static APIError invalidAddress() { return APIError(Kind::InvalidAddress); }
    static APIError invalidResponse() { return APIError(Kind::InvalidResponse); }

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const QString& serverText() const { return m_serverText; }

    QString errorDescription() const;
    bool isUnauthorized() const { return m_kind == Kind::Http && m_status == 401; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    explicit APIError(Kind kind, int status = 0, QString serverText = {});

    Kind m_kind;
    int m_status;
    QString m_serverText;
    std::string m_what;
};

//! A transport failure (no network, connection lost, time-out, cancellation) as the network layer
//! reported it; the application store words it for the person.
class TransportError : public std::exception {
public:
    TransportError(QNetworkReply::NetworkError code, QString description);

    QNetworkReply::NetworkError code() const { return m_code; }
    bool isCancelled() const { return m_code == QNetworkReply::OperationCanceledError; }
    bool isTimeout() const { return m_code == QNetworkReply::TimeoutError; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

    static TransportError cancelled();

private:
    QNetworkReply::NetworkError m_code;
    QString m_description;
    std::string m_what;
};

//! The standard reason phrase of an HTTP status, the server text of errors that carry none.
QString standardReasonPhrase(int status);
