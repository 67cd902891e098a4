#pragma once

#include "Errors/ReadableError.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <stop_token>

class QNetworkReply;

//! What the person confirms before a local-network server is trusted.
struct LocalTrustPrompt {
    QString address;     // the origin
    QString fingerprint; // of the root the server presented, 64 upper-case hex digits
    bool changed = false;
    std::optional<QString> previous; // the pin it replaces, exactly when `changed`

    friend bool operator==(const LocalTrustPrompt&, const LocalTrustPrompt&) = default;
};

//! Trust of a local-network server by the pinned fingerprint of its own root, "Orvanta Local Root
//! CA". The chain is checked by OpenSSL against the pinned root alone; the pin store lives in
//! QSettings and is read and written under one process-wide lock.
class LocalServerTrust {
public:
    class Failure : public ReadableError {
    public:
        enum class Kind { Invalid, Mismatch, Changed };
        explicit Failure(Kind kind);
        Kind kind() const { return m_kind; }
        friend bool operator==(const Failure& a, const Failure& b) { return a.m_kind == b.m_kind; }

    private:
        Kind m_kind;
    };

    //! Probes a local https server and decides what needs confirming: none when the address is
    //! not local (without a scanned fingerprint) or its root is already pinned. Throws Failure,
    //! the probe's TransportError, or the cancellation error.
    static QCoro::Task<std::optional<LocalTrustPrompt>>
    check(QUrl url, std::optional<QString> expectedFingerprint, std::stop_token stop = {});

    //! Stores the prompt's pin if the store still holds what the prompt saw; Failure::Changed
    //! otherwise.
    static void accept(const LocalTrustPrompt& prompt);

    //! The APIClient's challenge handler. A reply to a pinned origin goes on only when its chain
    //! leads to the pin: errors are ignored exactly then, and the reply is aborted otherwise (also
    //! when the system trusts the chain). Other origins keep Qt's own verification. Qt checks a
    //! connection once, at its handshake, so a change of pins flushes the kept-alive connections
    //! of every transport seen here: no reply reuses a connection checked under other pins.
    static void handle(QNetworkReply* reply, const QList<QSslError>* errors);

    //! The root's fingerprint when `chain` is exactly a leaf for the IP `host` and a valid
    //! self-issued "Orvanta Local Root CA" that alone anchors it; Failure::Invalid otherwise.
    static QString validate(const QList<QSslCertificate>& chain, const QString& host);

    //! The canonical IP text of a host that counts as local (any IP literal when `pinned`).
    static std::optional<QString> localHost(const QString& host, bool pinned);
    //! "https://host[:port]", IPv6 hosts in brackets, no port for 443.
    static QString origin(const QString& host, int port);
    //! SHA-256 of the DER encoding in upper-case hex.
    static QString fingerprint(const QSslCertificate& certificate);

    //! The stored pins, origin to fingerprint; a malformed store reads as empty.
    static QMap<QString, QString> pins();

private:
    static QMap<QString, QString> readPins();
    static void writePins(const QMap<QString, QString>& pins);
};
