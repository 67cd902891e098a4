#pragma once

#include "JSON/JSONDecoding.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

//! The base address of one server of a deployment: the homeserver or the controller.
//! It keeps the text as typed (scheme case, path, trailing slash), so two addresses that differ
//! only by a trailing slash are different values although they build the same request URLs.
class ServerAddress {
public:
    //! What an address QR code of a local-network server names.
    struct ScannedEntry {
        QString address;
        std::optional<QString> fingerprint; // 64 upper-case hex digits
        friend bool operator==(const ScannedEntry&, const ScannedEntry&) = default;
    };

    //! Accepts an http or https address without user, password, query or fragment.
    //! Throws APIError::invalidAddress otherwise.
    explicit ServerAddress(const QString& text);

    QUrl base() const { return m_url; }
    QString text() const { return m_text; }

    //! The request URL: each component percent-encoded alone, the query sorted by key.
    QUrl url(const QStringList& path, const QMap<QString, QString>& query = {}) const;

    bool usesUnencryptedHTTP() const;
    //! Secrets may travel only over TLS or to the device itself.
    bool acceptsSecureInput() const;

    static std::optional<ScannedEntry> scannedEntry(const QString& text);

    //! Keychain form: {"base": "<address>"}.
    JSONObject jsonObject() const;
    static ServerAddress decode(const JSONReader& reader);

    friend bool operator==(const ServerAddress& a, const ServerAddress& b) {
        return a.m_text == b.m_text;
    }

private:
    ServerAddress(QString text, QUrl url) : m_text(std::move(text)), m_url(std::move(url)) {}

    QString m_text;
    QUrl m_url;
};

size_t qHash(const ServerAddress& address, size_t seed = 0);

//! Percent-encodes all but the unreserved characters A-Z a-z 0-9 - . _ ~ (upper-case hex).
QByteArray percentEncodeComponent(const QString& component);
