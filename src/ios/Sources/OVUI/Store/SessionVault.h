#pragma once

#include "Errors/ReadableError.h"
#include "Network/AccountSession.h"

#include <QCoroTask>
#include <QString>

#include <optional>

//! How the store persists its session; the store holds the vault only through this.
class SessionStorage {
public:
    virtual ~SessionStorage() = default;
    //! Replaces any stored session.
    virtual QCoro::Task<> save(const AccountSession& session) = 0;
    //! Succeeds when nothing is stored.
    virtual QCoro::Task<> clear() = 0;
};

//! A keychain call that did not succeed; `status` is the keychain's own error code.
class VaultError : public ReadableError {
public:
    explicit VaultError(qint32 status);
    qint32 status() const { return m_status; }

private:
    qint32 m_status;
};

//! The signed-in session in exactly one Secret Service item, so a relaunch stays signed in.
//! Never falls back to QtKeychain's plain-file store: a session token must not lie in the clear.
class SessionVault : public SessionStorage {
public:
    //! The item's service and account name.
    struct Query {
        QString service;
        QString account;
    };

    SessionVault();

    const Query& query() const { return m_query; }

    //! The stored session, or none when no item exists. A stored text that does not decode
    //! throws the decoder's DecodingError, a keychain failure VaultError.
    QCoro::Task<std::optional<AccountSession>> load() const;
    QCoro::Task<> save(const AccountSession& session) override;
    QCoro::Task<> clear() override;

private:
    Query m_query;
};
