#include "LocalTrustIntegrationTests.h"

#include "Network/APIClient.h"
#include "Network/LocalServerTrust.h"
#include "TestAuthority.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The test deployment over HTTPS with a chain made at run time, trusted by its pinned root.

namespace {

QTemporaryDir scratch;

//! The leaf, then the root, in one PEM file as the deployment reads it.
QString writeChain(const TestCertificate& leaf, const TestCertificate& root) {
    const QString path = scratch.filePath("chain.pem");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(leaf.certificate.toPem() + root.certificate.toPem()) < 0)
        throw std::runtime_error("cannot write the chain");
    return path;
}

//! The network error a call failed with, or NoError when it succeeded.
template <class T> int transportErrorOf(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
        return QNetworkReply::NoError;
    } catch (const TransportError& error) {
        return error.code();
    }
}

} // namespace

void LocalTrustIntegrationTests::initTestCase() {
    QVERIFY(scratch.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.path());
    QSettings("Orvanta", "OrvantaMobile").remove("Orvanta.localRootPins.v1");
}

void LocalTrustIntegrationTests::pinnedDeploymentSignsInUntilThePinChanges() {
    TestAuthority authority;
    const TestCertificate root = authority.root("Orvanta Local Root CA");
    const TestCertificate leaf = authority.leaf(root, "127.0.0.1");
    TestDeployment deployment("demo.json", {"--tls", writeChain(leaf, root), leaf.keyPath});
    QVERIFY(deployment.address().startsWith("https://127.0.0.1:"));
    const ServerAddress address(deployment.address());
    APIClient client(nullptr, &LocalServerTrust::handle);

    // Unpinned, the deployment's own root is unknown to Qt's verification.
    QCOMPARE(transportErrorOf(client.loginHuman(address, address, "zhangwei", "zhangwei-demo")),
             int(QNetworkReply::SslHandshakeFailedError));

    const QString fingerprint = LocalServerTrust::fingerprint(root.certificate);
    const auto prompt = awaitTask(LocalServerTrust::check(QUrl(deployment.address()), fingerprint));
    QVERIFY(prompt);
    QCOMPARE(prompt->address, deployment.address());
    QCOMPARE(prompt->fingerprint, fingerprint);
    QVERIFY(!prompt->changed);
    LocalServerTrust::accept(*prompt);

    const AccountSession session =
        awaitTask(client.loginHuman(address, address, "zhangwei", "zhangwei-demo"));
    QCOMPARE(session.userID(), QString("@zhangwei:orvanta.local"));
    QVERIFY(!awaitTask(client.joinedRooms(session)).isEmpty());

    const QString wrong(64, QLatin1Char('0'));
    LocalServerTrust::accept({prompt->address, wrong, true, fingerprint});
    QCOMPARE(transportErrorOf(client.joinedRooms(session)),
             int(QNetworkReply::OperationCanceledError));
    QCOMPARE(transportErrorOf(client.loginHuman(address, address, "zhangwei", "zhangwei-demo")),
             int(QNetworkReply::OperationCanceledError));
    // The probe now sees a root other than the pin.
    const auto again = awaitTask(LocalServerTrust::check(QUrl(deployment.address()), std::nullopt));
    QCOMPARE(again,
             std::optional(LocalTrustPrompt{deployment.address(), fingerprint, true, wrong}));
}

QTEST_GUILESS_MAIN(LocalTrustIntegrationTests)
