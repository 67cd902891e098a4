/*
 * Drives LocalServerTrust against TLS servers on loopback that present chains made at run time.
 * Tables cover the plain rules: which hosts are local, how an origin is written, which chains
 * validate and how the stored map is read. The other tests follow the path of a pin: check may
 * return a prompt, accept stores it, and an APIClient given LocalServerTrust::handle then connects
 * or is refused. The tests share one set of certificates, made in initTestCase, and one QSettings
 * key of pins, which init empties so that no test sees another's pins.
 */
#include "LocalServerTrustTests.h"

#include "Network/APIClient.h"
#include "Network/LocalServerTrust.h"
#include "TestAuthority.h"
#include "TestSupport.h"
#include "TlsLoopbackServer.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Chain = QList<QSslCertificate>;
using Kind = LocalServerTrust::Failure::Kind;

// The tests remove and overwrite this key directly, so it must equal the one LocalServerTrust
// reads; otherwise init would leave old pins in place.
const QString storeKey = QStringLiteral("Orvanta.localRootPins.v1");

//! Everything the tests serve, made once per run.
struct Certificates {
    // Must stay the first member: members are initialised in declaration order, and the
    // initialisers below all call it.
    TestAuthority authority;
    TestCertificate root = authority.root("Orvanta Local Root CA");
    TestCertificate leaf = authority.leaf(root, "127.0.0.1");
    // Has the same common name as root but is a different certificate, so tests using both show
    // that the fingerprint and signature decide, not the name.
    TestCertificate otherRoot = authority.root("Orvanta Local Root CA");
    TestCertificate otherLeaf = authority.leaf(otherRoot, "127.0.0.1");
    TestCertificate publicRoot = authority.root("Public Test CA");
    TestCertificate publicLeaf = authority.leaf(publicRoot, "127.0.0.1");
    TestCertificate misnamedRoot = authority.root("Orvanta Root");
    TestCertificate misnamedLeaf = authority.leaf(misnamedRoot, "127.0.0.1");
    // Bears the accepted common name but is issued by root instead of by itself, so only its place
    // in the chain can disqualify it.
    TestCertificate middle = authority.intermediate(root, "Orvanta Local Root CA");
    TestCertificate middleLeaf = authority.leaf(middle, "127.0.0.1");
    TestCertificate wrongIPLeaf = authority.leaf(root, "10.0.0.9");
};

// Null until initTestCase fills it. The _data slots may dereference it because Qt Test calls them
// after initTestCase.
std::unique_ptr<Certificates> made;
QTemporaryDir settingsDir;

// Computes the fingerprint without LocalServerTrust, so the comparisons do not test the code
// against itself. SHA-256 gives 32 bytes, hence 64 upper-case hex digits.
QString expectedFingerprint(const TestCertificate& root) {
    return QString::fromLatin1(
        QCryptographicHash::hash(root.certificate.toDer(), QCryptographicHash::Sha256)
            .toHex()
            .toUpper());
}

// Presents the leaf first and the root second, the order validate expects, with the leaf's key for
// the handshake. The caller owns the server and must keep it until its requests are done.
std::unique_ptr<TlsLoopbackServer> serve(const TestCertificate& leaf, const TestCertificate& root) {
    auto server =
        std::make_unique<TlsLoopbackServer>(Chain{leaf.certificate, root.certificate}, leaf.key);
    server->http().reply({200, {}, R"({"joined_rooms":[]})"});
    return server;
}

// Sets a pin whether or not the origin has one. accept refuses a prompt whose earlier pin differs
// from the stored one, so the current value is read and handed back: with B stored, storing A
// sends {origin, A, true, B}.
void storePin(const QString& origin, const QString& fingerprint) {
    const auto pins = LocalServerTrust::pins();
    const auto current = pins.constFind(origin);
    LocalServerTrust::accept({origin, fingerprint, current != pins.cend(),
                              current != pins.cend() ? std::optional(*current) : std::nullopt});
}

// Runs the check to its end and keeps only the kind of a Failure. A check that ends with or
// without a prompt gives nullopt; other exceptions pass through and fail the test.
std::optional<Kind> failureOf(QCoro::Task<std::optional<LocalTrustPrompt>> task) {
    try {
        awaitTask(std::move(task));
    } catch (const LocalServerTrust::Failure& failure) {
        return failure.kind();
    }
    return std::nullopt;
}

// Makes the smallest authorised request. Its token is what connectionUnderPins later looks for as
// "Bearer tok", and the client must outlive the returned task.
QCoro::Task<JSONValue> joinedRooms(APIClient& client, const QString& address) {
    return client.perform<JSONValue>(ServerAddress(address),
                                     {"_matrix", "client", "v3", "joined_rooms"}, "tok", "GET", {},
                                     std::nullopt, std::nullopt, false);
}

//! The network error a call failed with, or NoError when it succeeded.
int transportErrorOf(QCoro::Task<JSONValue> task) {
    // Only TransportError becomes a code. Any other exception passes through, so it cannot be
    // mistaken for success or for a refused handshake.
    try {
        awaitTask(std::move(task));
        return QNetworkReply::NoError;
    } catch (const TransportError& error) {
        return error.code();
    }
}

//! Adds an authority to the roots Qt trusts by default, for as long as it lives.
struct SystemTrust {
    explicit SystemTrust(const QSslCertificate& root)
        : saved(QSslConfiguration::defaultConfiguration()) {
        // Changes a copy and installs it as the process-wide default, leaving saved as it was for
        // the destructor.
        QSslConfiguration trusting = saved;
        trusting.addCaCertificate(root);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    // Runs on an early return from a failed QCOMPARE too, so later tests do not inherit the added
    // authority.
    ~SystemTrust() { QSslConfiguration::setDefaultConfiguration(saved); }
    QSslConfiguration saved;
};

} // namespace

void LocalServerTrustTests::initTestCase() {
    QVERIFY(settingsDir.isValid());
    // Comes before the first QSettings object is made, because setPath does not affect objects
    // that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    made = std::make_unique<Certificates>();
}

// Qt Test calls this before each test function and again before each data row, so a row that
// expects no pin starts without one.
void LocalServerTrustTests::init() {
    QSettings("Orvanta", "OrvantaMobile").remove(storeKey);
}

// The rows state the rule: private, loopback and link-local addresses count as local by
// themselves, public ones only when pinned, and a name or empty text not even then.
void LocalServerTrustTests::localHost_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<QString>("local"); // "-" for none
    QTest::newRow("private IPv4") << "192.168.1.20" << false << "192.168.1.20";
    QTest::newRow("10/8") << "10.1.2.3" << false << "10.1.2.3";
    QTest::newRow("172.16/12") << "172.31.0.1" << false << "172.31.0.1";
    QTest::newRow("outside 172.16/12") << "172.32.0.1" << false << "-";
    QTest::newRow("loopback") << "127.0.0.1" << false << "127.0.0.1";
    QTest::newRow("link-local") << "169.254.9.9" << false << "169.254.9.9";
    QTest::newRow("public IPv4") << "203.0.113.7" << false << "-";
    QTest::newRow("public IPv4, scanned") << "203.0.113.7" << true << "203.0.113.7";
    QTest::newRow("unique local IPv6 in brackets") << "[fd00::5]" << false << "fd00::5";
    QTest::newRow("link-local IPv6") << "fe80::1" << false << "fe80::1";
    // The result is the normalised address and not the text passed in: eight groups shorten to
    // ::1.
    QTest::newRow("IPv6 loopback, canonical") << "0:0:0:0:0:0:0:1" << false << "::1";
    QTest::newRow("public IPv6") << "2001:db8::1" << false << "-";
    QTest::newRow("public IPv6, scanned") << "[2001:db8::1]" << true << "2001:db8::1";
    QTest::newRow("a host name") << "deploy.local" << true << "-";
    QTest::newRow("empty") << "" << true << "-";
}

void LocalServerTrustTests::localHost() {
    QFETCH(QString, host);
    QFETCH(bool, pinned);
    QFETCH(QString, local);
    // A missing result becomes "-", which is no address and so cannot hide a wrong one.
    QCOMPARE(LocalServerTrust::localHost(host, pinned).value_or("-"), local);
}

void LocalServerTrustTests::origin_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("origin");
    QTest::newRow("with a port") << "192.168.1.20" << 8443 << "https://192.168.1.20:8443";
    // 443 is the default port of https, so the origin is the same whether or not an address spells
    // it out, and one pin serves both.
    QTest::newRow("443 is left out") << "192.168.1.20" << 443 << "https://192.168.1.20";
    QTest::newRow("IPv6 in brackets") << "fd00::5" << 8443 << "https://[fd00::5]:8443";
    QTest::newRow("IPv6 without a port") << "fd00::5" << 443 << "https://[fd00::5]";
}

void LocalServerTrustTests::origin() {
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, origin);
    QCOMPARE(LocalServerTrust::origin(host, port), origin);
}

// Every chain is validated for 127.0.0.1. Each refused row breaks a rule of its own, while the
// first row shows the accepted form: exactly a leaf and its self-issued root.
void LocalServerTrustTests::validate_data() {
    QTest::addColumn<Chain>("chain");
    QTest::addColumn<bool>("valid");
    const Certificates& c = *made;
    QTest::newRow("leaf and pinned root") << Chain{c.leaf.certificate, c.root.certificate} << true;
    QTest::newRow("an intermediate makes three")
        << Chain{c.middleLeaf.certificate, c.middle.certificate, c.root.certificate} << false;
    QTest::newRow("a root that is not self-issued")
        << Chain{c.middleLeaf.certificate, c.middle.certificate} << false;
    QTest::newRow("another common name")
        << Chain{c.misnamedLeaf.certificate, c.misnamedRoot.certificate} << false;
    QTest::newRow("a leaf for another IP")
        << Chain{c.wrongIPLeaf.certificate, c.root.certificate} << false;
    // Both roots have the same common name, so the issuer's name fits and the signature has to
    // give the mismatch away.
    QTest::newRow("a leaf the root did not sign")
        << Chain{c.otherLeaf.certificate, c.root.certificate} << false;
    QTest::newRow("the leaf alone") << Chain{c.leaf.certificate} << false;
}

void LocalServerTrustTests::validate() {
    QFETCH(Chain, chain);
    QFETCH(bool, valid);
    try {
        const QString fingerprint = LocalServerTrust::validate(chain, "127.0.0.1");
        // Reached only when validate did not throw, so a chain that should have been refused fails
        // here.
        QVERIFY(valid);
        QCOMPARE(fingerprint, expectedFingerprint(made->root));
        QCOMPARE(fingerprint.size(), 64);
    } catch (const LocalServerTrust::Failure& failure) {
        // Whichever rule a chain breaks, the caller gets the same kind and the same message.
        QVERIFY(!valid);
        QCOMPARE(failure.kind(), Kind::Invalid);
        QCOMPARE(failure.description(),
                 QStringLiteral("无法验证局域网证书，请检查证书有效期和绑定的 IP 地址。"));
    }
}

void LocalServerTrustTests::malformedStoreReadsAsEmpty_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("pins");
    QTest::newRow("strings") << QVariant(QVariantMap{{"https://10.0.0.2", "AB"}}) << 1;
    // One value of the wrong type discards the whole map: two entries are stored, yet the count is
    // 0 and not 1.
    QTest::newRow("a number among the values")
        << QVariant(QVariantMap{{"https://10.0.0.2", "AB"}, {"https://10.0.0.3", 5}}) << 0;
    QTest::newRow("not a dictionary") << QVariant(QStringLiteral("AB")) << 0;
}

void LocalServerTrustTests::malformedStoreReadsAsEmpty() {
    QFETCH(QVariant, stored);
    QFETCH(int, pins);
    QSettings("Orvanta", "OrvantaMobile").setValue(storeKey, stored);
    QCOMPARE(LocalServerTrust::pins().size(), pins);
}

void LocalServerTrustTests::probeAndFirstTrust() {
    auto server = serve(made->leaf, made->root);
    const QUrl url(server->address());
    const auto prompt = awaitTask(LocalServerTrust::check(url, std::nullopt));
    const LocalTrustPrompt expected{server->address(), expectedFingerprint(made->root), false,
                                    std::nullopt};
    QCOMPARE(prompt, std::optional(expected));
    // The probe never gets past the handshake.
    QVERIFY(server->http().requests().isEmpty());
    // check alone stores nothing; the pin appears only once the prompt is accepted, and the second
    // check then has nothing to ask.
    QVERIFY(LocalServerTrust::pins().isEmpty());
    LocalServerTrust::accept(*prompt);
    QCOMPARE(LocalServerTrust::pins(),
             (QMap<QString, QString>{{server->address(), expected.fingerprint}}));
    QCOMPARE(awaitTask(LocalServerTrust::check(url, std::nullopt)), std::nullopt);
}

void LocalServerTrustTests::scannedFingerprint_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("scanned"); // "root" for the server's own, "-" for none
    QTest::addColumn<int>("failure");     // -1 for a prompt or none
    QTest::addColumn<bool>("prompt");
    QTest::newRow("the root's own") << "https"
                                    << "root" << -1 << true;
    // Has the full 64 digits, so it is refused as another root's fingerprint and not for its
    // length.
    QTest::newRow("another root") << "https" << QString(64, 'A') << int(Kind::Mismatch) << false;
    // Plain http shows no certificate, so a scanned fingerprint can never be confirmed and the
    // check fails instead of ignoring it.
    QTest::newRow("http with a fingerprint") << "http"
                                             << "root" << int(Kind::Mismatch) << false;
    QTest::newRow("http without one") << "http"
                                      << "-" << -1 << false;
}

void LocalServerTrustTests::scannedFingerprint() {
    QFETCH(QString, scheme);
    QFETCH(QString, scanned);
    QFETCH(int, failure);
    QFETCH(bool, prompt);
    auto server = serve(made->leaf, made->root);
    // Built from the port because the scheme varies by row, while the server itself speaks only
    // TLS.
    const QUrl url(scheme + "://127.0.0.1:" + QString::number(server->serverPort()));
    const std::optional<QString> fingerprint = scanned == "-" ? std::nullopt
                                               : scanned == "root"
                                                   ? std::optional(expectedFingerprint(made->root))
                                                   : std::optional(scanned);
    // Rows that expect a failure end here, so the connection count below covers just the two rows
    // without one.
    if (failure >= 0) {
        QCOMPARE(failureOf(LocalServerTrust::check(url, fingerprint)),
                 std::optional(Kind(failure)));
        return;
    }
    const auto result = awaitTask(LocalServerTrust::check(url, fingerprint));
    QCOMPARE(result.has_value(), prompt);
    // Only a local https address is probed.
    QCOMPARE(server->connections(), scheme == "https" ? 1 : 0);
}

void LocalServerTrustTests::changedRootPromptsAgain() {
    auto server = serve(made->leaf, made->root);
    // Pins the other root first. The check must then return a prompt marked as changed that
    // carries this old fingerprint, which accept needs in order to replace it.
    storePin(server->address(), expectedFingerprint(made->otherRoot));
    const auto prompt = awaitTask(LocalServerTrust::check(QUrl(server->address()), std::nullopt));
    const LocalTrustPrompt expected{server->address(), expectedFingerprint(made->root), true,
                                    expectedFingerprint(made->otherRoot)};
    QCOMPARE(prompt, std::optional(expected));
    LocalServerTrust::accept(*prompt);
    QCOMPARE(LocalServerTrust::pins().value(server->address()), expected.fingerprint);
}

void LocalServerTrustTests::acceptRefusesAMovedPin() {
    const QString origin = "https://192.168.1.20:8443";
    const LocalTrustPrompt first{origin, QString(64, 'A'), false, std::nullopt};
    // Also claims that no pin exists, which stops being true once first is accepted. accept must
    // notice this and leave the A fingerprint in place.
    const LocalTrustPrompt second{origin, QString(64, 'B'), false, std::nullopt};
    LocalServerTrust::accept(first);
    try {
        LocalServerTrust::accept(second);
        QFAIL("a prompt made before another pin was stored must be refused");
    } catch (const LocalServerTrust::Failure& failure) {
        QCOMPARE(failure.kind(), Kind::Changed);
    }
    QCOMPARE(LocalServerTrust::pins().value(origin), first.fingerprint);
}

void LocalServerTrustTests::rootPinnedElsewhereNeedsNoPrompt() {
    auto server = serve(made->leaf, made->root);
    // The same root is pinned for port 1 only. check recognises its fingerprint, asks nothing and
    // writes a pin for the new origin itself, without a call to accept.
    storePin("https://127.0.0.1:1", expectedFingerprint(made->root));
    QCOMPARE(awaitTask(LocalServerTrust::check(QUrl(server->address()), std::nullopt)),
             std::nullopt);
    QCOMPARE(LocalServerTrust::pins().value(server->address()), expectedFingerprint(made->root));
}

// The chain has the right shape and signature but the wrong common name, so the check fails
// outright and offers no prompt to accept.
void LocalServerTrustTests::invalidRootIsRefused() {
    auto server = serve(made->misnamedLeaf, made->misnamedRoot);
    QCOMPARE(failureOf(LocalServerTrust::check(QUrl(server->address()), std::nullopt)),
             std::optional(Kind::Invalid));
}

void LocalServerTrustTests::publiclyTrustedServer() {
    // Must be in place before the check connects, since new connections start from the default
    // configuration.
    SystemTrust trust(made->publicRoot.certificate);
    auto server = serve(made->publicLeaf, made->publicRoot);
    const QUrl url(server->address());
    QCOMPARE(awaitTask(LocalServerTrust::check(url, std::nullopt)), std::nullopt);
    // Public trust does not replace a scanned fingerprint: the chain passes Qt's verification but
    // still has to lead to the scanned root.
    QCOMPARE(failureOf(LocalServerTrust::check(url, expectedFingerprint(made->root))),
             std::optional(Kind::Mismatch));
    storePin(server->address(), expectedFingerprint(made->root));
    // Here a pin that no longer fits is a failure, whereas changedRootPromptsAgain gets a prompt,
    // because this chain's root is not one that could be pinned.
    QCOMPARE(failureOf(LocalServerTrust::check(url, std::nullopt)), std::optional(Kind::Changed));
}

void LocalServerTrustTests::connectionUnderPins_data() {
    QTest::addColumn<bool>("otherChain"); // the server's chain leads to another root
    QTest::addColumn<bool>("pinned");     // the origin is pinned to the test's root
    QTest::addColumn<int>("error");
    QTest::newRow("pinned origin connects") << false << true << int(QNetworkReply::NoError);
    // Refused at the handshake: the request and its token never leave.
    QTest::newRow("other root is refused")
        << true << true << int(QNetworkReply::OperationCanceledError);
    QTest::newRow("unpinned origin keeps Qt verification")
        << false << false << int(QNetworkReply::SslHandshakeFailedError);
}

void LocalServerTrustTests::connectionUnderPins() {
    QFETCH(bool, otherChain);
    QFETCH(bool, pinned);
    QFETCH(int, error);
    auto server =
        otherChain ? serve(made->otherLeaf, made->otherRoot) : serve(made->leaf, made->root);
    // Without this step the origin has no pin, and the test's root is unknown to Qt, so the third
    // row fails its handshake.
    if (pinned)
        storePin(server->address(), expectedFingerprint(made->root));
    APIClient client(nullptr, &LocalServerTrust::handle);
    QCOMPARE(transportErrorOf(joinedRooms(client, server->address())), error);
    if (error != int(QNetworkReply::NoError)) {
        QVERIFY(server->http().requests().isEmpty());
        return;
    }
    QCOMPARE(server->http().requests().size(), 1);
    // The token arrives only over the connection that matched its pin.
    QCOMPARE(server->http().requests().first().header("Authorization"),
             std::optional<QByteArray>("Bearer tok"));
}

void LocalServerTrustTests::systemTrustedChainWithoutThePinIsRefused() {
    SystemTrust trust(made->publicRoot.certificate);
    auto server = serve(made->publicLeaf, made->publicRoot);
    APIClient client(nullptr, &LocalServerTrust::handle);
    // Without a pin Qt's verification admits the chain...
    QCOMPARE(transportErrorOf(joinedRooms(client, server->address())), int(QNetworkReply::NoError));
    // ...with one, a chain that does not lead to the pin is refused, whatever the system trusts.
    storePin(server->address(), expectedFingerprint(made->root));
    // A new client has no open connection, so the request must make a handshake under the pin just
    // stored.
    APIClient fresh(nullptr, &LocalServerTrust::handle);
    QCOMPARE(transportErrorOf(joinedRooms(fresh, server->address())),
             int(QNetworkReply::OperationCanceledError));
    // Still 1: the request made before the pin existed is the only one that arrived.
    QCOMPARE(server->http().requests().size(), 1);
}

void LocalServerTrustTests::reusedConnectionIsCheckedUnderNewPins() {
    auto server = serve(made->leaf, made->root);
    storePin(server->address(), expectedFingerprint(made->root));
    APIClient client(nullptr, &LocalServerTrust::handle);
    QCOMPARE(transportErrorOf(joinedRooms(client, server->address())), int(QNetworkReply::NoError));
    QCOMPARE(transportErrorOf(joinedRooms(client, server->address())), int(QNetworkReply::NoError));
    // Unchanged pins keep the connection alive.
    QCOMPARE(server->handshakes(), 1);
    storePin(server->address(), expectedFingerprint(made->otherRoot));
    // Uses the same client, whose open connection was admitted under the old pin. The request must
    // be refused all the same and not travel over it.
    QCOMPARE(transportErrorOf(joinedRooms(client, server->address())),
             int(QNetworkReply::OperationCanceledError));
    QCOMPARE(server->http().requests().size(), 2);
}

// Creates a QCoreApplication without a GUI; the sockets and awaited tasks need its event loop.
QTEST_GUILESS_MAIN(LocalServerTrustTests)
