#include "Store/SessionVault.h"

#include <QCoroSignal>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

//! A job of the vault's item, with QtKeychain's plain-file fallback switched off.
template <class Job> std::unique_ptr<Job> makeJob(const SessionVault::Query& query) {
    auto job = std::make_unique<Job>(query.service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(query.account);
    return job;
}

//! Runs a job to its end and returns its error code.
QCoro::Task<QKeychain::Error> run(QKeychain::Job& job) {
    // start() can finish at once (no Secret Service on the bus), before a wait would be
    // connected; so it runs from the event loop, after the wait below is in place.
    QTimer::singleShot(0, &job, &QKeychain::Job::start);
    co_await qCoro(&job, &QKeychain::Job::finished);
    co_return job.error();
}

} // namespace

VaultError::VaultError(qint32 status)
    : ReadableError(QStringLiteral("无法访问系统钥匙串（") + QString::number(status) +
                    QStringLiteral("），请解锁设备后重试。")),
      m_status(status) {}

SessionVault::SessionVault()
    : m_query{QStringLiteral("org.orvanta.ios.session"), QStringLiteral("current")} {}

QCoro::Task<std::optional<AccountSession>> SessionVault::load() const {
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_query);
    const QKeychain::Error status = co_await run(*job);
    if (status == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (status != QKeychain::NoError)
        throw VaultError(status);
    co_return decodeJSON<AccountSession>(job->binaryData());
}

QCoro::Task<> SessionVault::save(const AccountSession& session) {
    // Encoding first: a session that cannot be written leaves the stored one untouched.
    const QByteArray data = encodeJSON(session.jsonObject());
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_query);
    job->setBinaryData(data);
    if (const QKeychain::Error status = co_await run(*job); status != QKeychain::NoError)
        throw VaultError(status);
}

QCoro::Task<> SessionVault::clear() {
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_query);
    const QKeychain::Error status = co_await run(*job);
    if (status != QKeychain::NoError && status != QKeychain::EntryNotFound)
        throw VaultError(status);
}
