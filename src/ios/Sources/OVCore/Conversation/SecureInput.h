#pragma once

#include "Room/ChatMessage.h"
#include "JSON/JSONDecoding.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct evp_pkey_st;

//! A credential sealed for the controller: AES-256-GCM under a fresh key bound to the ticket id,
//! the key wrapped with RSA-OAEP-SHA256 under the ticket's key. All fields standard Base64.
struct SecureInputEnvelope {
    //! An imported 2048-bit RSA public key.
    using PublicKey = std::shared_ptr<evp_pkey_st>;

    QString iv;
    //! The ciphertext followed by the 16-byte tag.
    QString ciphertext;
    QString wrappedKey;

    static bool valid(const QString& credential, bool password);
    //! Imports canonical Base64 of a DER SubjectPublicKeyInfo of a 2048-bit RSA key; throws
    //! APIError::invalidResponse for anything else.
    static PublicKey rsaKey(const QString& text);
    //! Throws APIError::http 400 for an unacceptable credential or id, and the import's errors.
    static SecureInputEnvelope seal(const QString& credential, const QString& id,
                                    const QString& publicKey, bool password);
};

//! The controller's request for a credential.
struct SecureInputTicket {
    enum class Status { Pending, Processing, Saved, Cancelled, Conflict, Failed };

    //! Texts chosen by the controller; each falls back to a default when unusable.
    struct Display {
        std::optional<QString> title;
        std::optional<QString> description;
        std::optional<QString> label;
        std::optional<QString> placeholder;
        std::optional<QString> submitLabel;
        static Display decode(const JSONReader& reader);
    };

    QString id;
    QString recipient;
    QString provider;
    QString name;
    QString target;
    QString endpoint;
    QString expiresAt;
    std::optional<QString> model;
    std::optional<QString> credentialType;
    Status status = Status::Pending;
    std::optional<QString> publicKey;
    std::optional<Display> display;

    static SecureInputTicket decode(const JSONReader& reader);

    //! Throws APIError::invalidResponse unless the ticket is the one asked for, addressed to
    //! `recipient`, and well-formed.
    void check(const QString& askedID, const QString& recipient) const;

    QString title() const;
    QString description() const;
    QString label() const;
    QString placeholder() const;
    QString submitLabel() const;
    bool isMCPUpdate() const { return provider == QStringLiteral("mcp"); }
    bool isPassword() const;
    QString statusLabel() const;
    //! Milliseconds since the epoch; none when `expiresAt` is no internet date and time.
    std::optional<qint64> expiration() const;
    bool canEnter(qint64 now) const;
    bool valid(const QString& credential) const;
    //! Throws APIError::http 410 for a ticket that is no longer pending or has expired.
    SecureInputEnvelope seal(const QString& credential, qint64 now) const;
    std::optional<QString> receipt() const;

    static QString statusLabel(Status status);

private:
    bool alive(qint64 now) const;
};

//! A "[secure_input:<id>]" line in a Manager message, with the text around it.
struct SecureInputMarker {
    QString id;
    QString message;
    std::optional<QString> requestDetails;

    bool operator==(const SecureInputMarker&) const = default;

    static std::optional<SecureInputMarker> from(const QString& text);
    static std::optional<SecureInputMarker> from(const ChatMessage& message, const QString& manager,
                                                 const QString& user);
};
