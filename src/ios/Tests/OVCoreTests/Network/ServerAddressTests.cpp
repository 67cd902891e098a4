#include "ServerAddressTests.h"

#include "Network/ServerAddress.h"
#include "JSON/APIError.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)

using Query = QMap<QString, QString>;

void ServerAddressTests::acceptsTypedText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://matrix.example.org" << true;
    QTest::newRow("white space around") << "  http://10.0.0.2:8008/base/ \n" << true;
    QTest::newRow("upper-case scheme") << "HTTP://example.org" << true;
    QTest::newRow("port 8448") << "https://example.org:8448" << true;
    QTest::newRow("port 65535") << "https://example.org:65535" << true;
    QTest::newRow("ipv6 with port") << "https://[::1]:8443" << true;
    QTest::newRow("no scheme") << "example.org" << false;
    QTest::newRow("ftp") << "ftp://example.org" << false;
    QTest::newRow("user") << "https://alice@example.org" << false;
    QTest::newRow("user and password") << "https://alice:pw@example.org" << false;
    QTest::newRow("query") << "https://example.org/?a=1" << false;
    QTest::newRow("bare question mark") << "https://example.org?" << false;
    QTest::newRow("fragment") << "https://example.org#x" << false;
    QTest::newRow("bare hash") << "https://example.org/#" << false;
    QTest::newRow("nothing after scheme") << "https://" << false;
    QTest::newRow("colon without port") << "https://example.org:" << false;
    QTest::newRow("colon without port before path") << "https://example.org:/x" << false;
    QTest::newRow("port 0") << "https://example.org:0" << false;
    QTest::newRow("port 70000") << "https://example.org:70000" << false;
    QTest::newRow("empty") << "" << false;
}

void ServerAddressTests::acceptsTypedText() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    bool made = true;
    try {
        ServerAddress{text};
    } catch (const APIError& error) {
        QCOMPARE(int(error.kind()), int(APIError::Kind::InvalidAddress));
        made = false;
    }
    QCOMPARE(made, accepted);
}

void ServerAddressTests::keepsTypedText() {
    const ServerAddress upper(" HTTP://Example.org/Base/ ");
    QCOMPARE(upper.text(), QString("HTTP://Example.org/Base/"));
    QVERIFY(upper.usesUnencryptedHTTP());
    QVERIFY(!ServerAddress("https://example.org").usesUnencryptedHTTP());
}

void ServerAddressTests::buildsRequestURLs_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<Query>("query");
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("nothing") << "https://h.org" << QStringList{} << Query{}
                             << QByteArray("https://h.org/");
    QTest::newRow("prefix and ids")
        << "https://h.org/prefix/"
        << QStringList{"_matrix", "client", "v3", "rooms", "!abc:h.org", "messages"}
        << Query{{"limit", "50"}, {"dir", "b"}}
        << QByteArray("https://h.org/prefix/_matrix/client/v3/rooms/%21abc%3Ah.org/messages"
                      "?dir=b&limit=50");
    QTest::newRow("user, event, slash and space")
        << "http://127.0.0.1:8008" << QStringList{"@u:h", "$e", "a/b c", "中"} << Query{}
        << QByteArray("http://127.0.0.1:8008/%40u%3Ah/%24e/a%2Fb%20c/%E4%B8%AD");
    QTest::newRow("empty last component") << "https://h.org" << QStringList{"dashboard", "api", ""}
                                          << Query{} << QByteArray("https://h.org/dashboard/api/");
    QTest::newRow("query escaping")
        << "https://h.org" << QStringList{"x"} << Query{{"b", "1+1"}, {"a", "x y"}, {"c", "&="}}
        << QByteArray("https://h.org/x?a=x%20y&b=1%2B1&c=%26%3D");
}

void ServerAddressTests::buildsRequestURLs() {
    QFETCH(QString, base);
    QFETCH(QStringList, path);
    QFETCH(Query, query);
    QFETCH(QByteArray, url);
    QCOMPARE(ServerAddress(base).url(path, query).toEncoded(), url);
}

void ServerAddressTests::trailingSlashMakesAnotherAddressWithTheSameURLs() {
    const ServerAddress plain("https://h.org/p");
    const ServerAddress slashed("https://h.org/p/");
    QVERIFY(!(plain == slashed));
    QCOMPARE(plain.url({"a"}), slashed.url({"a"}));
}

void ServerAddressTests::acceptsSecureInput_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("accepts");
    QTest::newRow("https") << "HTTPS://h.org" << true;
    QTest::newRow("http remote") << "http://h.org" << false;
    QTest::newRow("http localhost") << "http://LocalHost:8080" << true;
    QTest::newRow("http loopback v4") << "http://127.0.0.1" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8080" << true;
    QTest::newRow("http lan") << "http://192.168.1.2" << false;
}

void ServerAddressTests::acceptsSecureInput() {
    QFETCH(QString, base);
    QFETCH(bool, accepts);
    QCOMPARE(ServerAddress(base).acceptsSecureInput(), accepts);
}

void ServerAddressTests::roundTripsThroughJSON() {
    const ServerAddress address("HTTP://h.org/p/");
    const JSONValue json(address.jsonObject());
    QCOMPARE(json.encode(), QByteArray(R"({"base":"HTTP://h.org/p/"})"));
    QVERIFY(decodeValue<ServerAddress>(json) == address);
    QVERIFY_THROWS_EXCEPTION(DecodingError,
                             decodeValue<ServerAddress>(JSONValue(JSONObject{{"base", 1}})));
}

void ServerAddressTests::readsScannedEntries_data() {
    const QString hex = QString("ab01").repeated(16);
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("address");
    QTest::addColumn<std::optional<QString>>("fingerprint");
    QTest::newRow("ipv4 with port") << "https://192.168.1.20:8443" << true
                                    << "https://192.168.1.20:8443" << std::optional<QString>();
    QTest::newRow("with fingerprint")
        << "https://192.168.1.20:8443#ov-ca-sha256=" + hex << true << "https://192.168.1.20:8443"
        << std::optional<QString>(hex.toUpper());
    QTest::newRow("ipv6") << "https://[fe80::1]:8443" << true << "https://[fe80::1]:8443"
                          << std::optional<QString>();
    QTest::newRow("no port") << "https://10.0.0.1" << true << "https://10.0.0.1"
                             << std::optional<QString>();
    QTest::newRow("trailing slash")
        << "https://192.168.1.20:8443/" << false << "" << std::optional<QString>();
    QTest::newRow("host name") << "https://orvanta.local:8443" << false << ""
                               << std::optional<QString>();
    QTest::newRow("http") << "http://192.168.1.20:8443" << false << "" << std::optional<QString>();
    QTest::newRow("empty fragment")
        << "https://192.168.1.20:8443#" << false << "" << std::optional<QString>();
    QTest::newRow("63 digits") << "https://192.168.1.20#ov-ca-sha256=" + hex.left(63) << false << ""
                               << std::optional<QString>();
    QTest::newRow("65 digits") << "https://192.168.1.20#ov-ca-sha256=" + hex + "a" << false << ""
                               << std::optional<QString>();
    QTest::newRow("non-hex digit") << "https://192.168.1.20#ov-ca-sha256=" + hex.left(63) + "g"
                                   << false << "" << std::optional<QString>();
    QTest::newRow("upper-case prefix")
        << "https://192.168.1.20#OV-CA-SHA256=" + hex << false << "" << std::optional<QString>();
    QTest::newRow("digits then newline") << "https://192.168.1.20#ov-ca-sha256=" + hex + "\n"
                                         << false << "" << std::optional<QString>();
    QTest::newRow("leading zero port")
        << "https://192.168.1.20:08443" << false << "" << std::optional<QString>();
    QTest::newRow("upper-case scheme")
        << "HTTPS://192.168.1.20" << false << "" << std::optional<QString>();
}

void ServerAddressTests::readsScannedEntries() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, address);
    QFETCH(std::optional<QString>, fingerprint);
    const auto entry = ServerAddress::scannedEntry(text);
    QCOMPARE(entry.has_value(), accepted);
    if (entry) {
        QCOMPARE(entry->address, address);
        QCOMPARE(entry->fingerprint, fingerprint);
    }
}

QTEST_GUILESS_MAIN(ServerAddressTests)
