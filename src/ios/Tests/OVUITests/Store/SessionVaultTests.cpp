/*
 * Tests saving, loading and clearing one account session in the system keychain. Each test starts
 * without an item, because init clears the vault first. Most steps go through SessionVault, while
 * readItem and writeItem reach the same item with plain QtKeychain jobs, so the stored bytes can
 * be checked or spoiled without the vault taking part. The test slots are ordinary functions, so
 * awaitTask drives the coroutines to their end.
 */
#include "SessionVaultTests.h"

#include "Store/SessionVault.h"
#include "TestSupport.h"

#include <QCoroSignal>
#include <QTest>
#include <qt6keychain/keychain.h>

namespace {

// The dashboard gets a new UUID on each call, so two samples for the same user still differ.
AccountSession sample(const QString& user) {
    AccountSession session(ServerAddress("https://matrix.example.org"),
                           ServerAddress("https://ov.example.org/"), "token-" + user, user);
    session.setDashboard(DashboardAccess{QUuid::createUuid(), "ov_dash_sess=abc", "mt"});
    return session;
}

QString service() {
    return SessionVault().query().service;
}

//! Runs a raw job on the vault's item, as another keychain client would.
QCoro::Task<> runOnItem(QKeychain::Job& job) {
    // The job lives in the caller's coroutine frame, so it must not delete itself when it
    // finishes.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(SessionVault().query().account);
    // Starting from the event loop lets co_await connect to finished first; a job that finished at
    // once would otherwise leave the coroutine waiting.
    QTimer::singleShot(0, &job, &QKeychain::Job::start);
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError)
        throw std::runtime_error(job.errorString().toStdString());
}

QCoro::Task<QByteArray> readItem() {
    QKeychain::ReadPasswordJob job(service());
    co_await runOnItem(job);
    co_return job.binaryData();
}

QCoro::Task<> writeItem(QByteArray data) {
    QKeychain::WritePasswordJob job(service());
    job.setBinaryData(data);
    co_await runOnItem(job);
}

// An absent session becomes a null value, so a failed load shows up as a difference instead of
// dereferencing an empty optional.
JSONValue stored(const std::optional<AccountSession>& session) {
    return session ? JSONValue(session->jsonObject()) : JSONValue();
}

} // namespace

void SessionVaultTests::init() {
    awaitTask(SessionVault().clear());
}

// init only runs ahead of a test, so the last test's item has to be deleted here.
void SessionVaultTests::cleanupTestCase() {
    awaitTask(SessionVault().clear());
}

void SessionVaultTests::missingItemLoadsNoSession() {
    QVERIFY(!awaitTask(SessionVault().load()));
}

void SessionVaultTests::roundTripsTheSession() {
    const AccountSession session = sample("@alice:example.org");
    awaitTask(SessionVault().save(session));
    // A fresh vault, as after a relaunch.
    const auto loaded = awaitTask(SessionVault().load());
    QVERIFY(loaded);
    QCOMPARE(loaded->id(), session.id());
    QCOMPARE(loaded->dashboardID(), session.dashboardID());
    QCOMPARE(stored(loaded), stored(session));
    // Reads around the vault to check that the item itself holds the session's plain JSON.
    QCOMPARE(JSONValue::decode(awaitTask(readItem())), JSONValue(session.jsonObject()));
}

void SessionVaultTests::saveReplacesTheOneItem() {
    SessionVault vault;
    awaitTask(vault.save(sample("@alice:example.org")));
    const AccountSession second = sample("@bob:example.org");
    awaitTask(vault.save(second));
    QCOMPARE(stored(awaitTask(vault.load())), stored(second));
    awaitTask(vault.clear());
    QVERIFY(!awaitTask(vault.load()));
}

void SessionVaultTests::clearDeletesAndToleratesNoItem() {
    SessionVault vault;
    awaitTask(vault.save(sample("@alice:example.org")));
    awaitTask(vault.clear());
    QVERIFY(!awaitTask(vault.load()));
    awaitTask(vault.clear());
    QVERIFY(!awaitTask(vault.load()));
}

void SessionVaultTests::undecodableItemThrowsTheDecodingError_data() {
    QTest::addColumn<QByteArray>("data");
    // Three ways to fail: JSON that is cut off, no bytes at all, and valid JSON that lacks the
    // token.
    QTest::newRow("not JSON") << QByteArray("{\"id\":");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no token") << QByteArray(
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","matrix":{"base":"https://m.org"},)"
        R"("controller":{"base":"https://c.org"},"userID":"@u:m.org"})");
}

void SessionVaultTests::undecodableItemThrowsTheDecodingError() {
    QFETCH(QByteArray, data);
    awaitTask(writeItem(data));
    QVERIFY_THROWS_EXCEPTION(DecodingError, awaitTask(SessionVault().load()));
    // The item stays for the store to clear; reading it again fails the same way.
    QVERIFY_THROWS_EXCEPTION(DecodingError, awaitTask(SessionVault().load()));
}

void SessionVaultTests::errorTextCarriesTheStatus() {
    QCOMPARE(VaultError(-25300).description(),
             QString("无法访问系统钥匙串（-25300），请解锁设备后重试。"));
    QCOMPARE(VaultError(QKeychain::AccessDenied).description(),
             QString("无法访问系统钥匙串（4），请解锁设备后重试。"));
}

QTEST_GUILESS_MAIN(SessionVaultTests)
