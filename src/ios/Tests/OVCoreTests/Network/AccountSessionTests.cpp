/*
 * Checks how an account session and a login reply are read from JSON, and how a session is written
 * back, with no server involved. Sessions come from one helper or from literal JSON, and the tests
 * compare getters, encoded objects and whether decoding throws DecodingError. The table-driven
 * tests take their rows from the _data slot of the same name. No state is shared between tests, so
 * their order doesn't matter.
 */
#include "AccountSessionTests.h"

#include "Network/AccountSession.h"

#include <QTest>

namespace {

// The two addresses differ and the second ends in a slash, so a swapped address or a dropped slash
// shows up after a round trip.
AccountSession sample() {
    return AccountSession(ServerAddress("https://matrix.example.org"),
                          ServerAddress("https://ov.example.org/"), "token", "@alice:example.org");
}

// Only DecodingError counts as a refusal. Another exception type leaves this function instead of
// being taken for false.
bool decodes(const QByteArray& json) {
    try {
        decodeJSON<AccountSession>(json);
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

} // namespace

void AccountSessionTests::newSessionsAreDistinctAndWithoutDashboard() {
    const AccountSession a = sample();
    const AccountSession b = sample();
    QVERIFY(a.id() != b.id());
    QVERIFY(!a.dashboard());
    QVERIFY(!a.dashboardID());
    // Without a dashboard the member is left out on writing, not written as null, although a
    // stored null can be read.
    QVERIFY(!a.jsonObject().contains("dashboard"));
    const QString id = a.jsonObject().value("id").string().value_or("");
    // 36 characters are 32 hex digits and 4 hyphens. QUuid's default text would be 38 long, with
    // braces, and in lower case. A missing id becomes "" and fails here with size 0.
    QCOMPARE(id.size(), 36);
    QCOMPARE(id, id.toUpper());
}

void AccountSessionTests::roundTripsWithDashboard() {
    AccountSession session = sample();
    // The empty matrixToken has to come back as an empty string.
    session.setDashboard(DashboardAccess{QUuid::createUuid(), "ov_dash_sess=abc", ""});
    const QByteArray json = JSONValue(session.jsonObject()).encode();
    const AccountSession read = decodeJSON<AccountSession>(json);
    QCOMPARE(read.id(), session.id());
    QVERIFY(read.matrix() == session.matrix());
    QVERIFY(read.controller() == session.controller());
    QCOMPARE(read.controller().text(), QString("https://ov.example.org/"));
    QCOMPARE(read.accessToken(), QString("token"));
    QCOMPARE(read.userID(), QString("@alice:example.org"));
    // QVERIFY leaves the test on failure, so the dashboard is dereferenced below only when there
    // is one.
    QVERIFY(read.dashboard());
    QCOMPARE(read.dashboardID(), session.dashboardID());
    QCOMPARE(read.dashboard()->cookie, QString("ov_dash_sess=abc"));
    QCOMPARE(read.dashboard()->matrixToken, QString(""));
    // Comparing the whole encoded objects also covers members that have no check of their own
    // above.
    QCOMPARE(JSONValue(read.jsonObject()), JSONValue(session.jsonObject()));
}

void AccountSessionTests::readsStoredJSON_data() {
    // Holds the shared members without outer braces or commas at the ends, so a row can put its
    // own id before them and a dashboard after them.
    const QByteArray base =
        R"("matrix":{"base":"https://m.org"},"controller":{"base":"https://c.org"},)"
        R"("accessToken":"t","userID":"@u:m.org")";
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("reads");
    // Reading accepts either letter case, while writing gives upper case.
    QTest::newRow("lower-case id")
        << "{\"id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\"," + base + "}" << true;
    QTest::newRow("null dashboard")
        << "{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\"," + base + ",\"dashboard\":null}"
        << true;
    QTest::newRow("unknown member ignored")
        << "{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"x\":1," + base + "}" << true;
    QTest::newRow("no userID") << QByteArray(
                                      R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
                                      R"("matrix":{"base":"https://m.org"},)"
                                      R"("controller":{"base":"https://c.org"},"accessToken":"t"})")
                               << false;
    QTest::newRow("bad uuid") << "{\"id\":\"not-a-uuid\"," + base + "}" << false;
    // QUuid itself parses the braced form, so the decoder has to be stricter than QUuid to refuse
    // this row.
    QTest::newRow("braced uuid") << "{\"id\":\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\"," + base +
                                        "}"
                                 << false;
    // An incomplete dashboard fails the whole session, unlike a null one.
    QTest::newRow("dashboard without token")
        << "{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\"," + base +
               R"(,"dashboard":{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","cookie":"c"}})"
        << false;
    QTest::newRow("address not a URL")
        << QByteArray(R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","matrix":{"base":"::"},)"
                      R"("controller":{"base":"https://c.org"},"accessToken":"t","userID":"@u"})")
        << false;
}

void AccountSessionTests::readsStoredJSON() {
    QFETCH(QByteArray, json);
    QFETCH(bool, reads);
    QCOMPARE(decodes(json), reads);
}

void AccountSessionTests::dashboardIDFollowsEachSignIn() {
    AccountSession session = sample();
    session.setDashboard(DashboardAccess{QUuid::createUuid(), "ov_dash_sess=a", "m"});
    const auto first = session.dashboardID();
    // Cookie and token repeat and only the UUID is new, so an id derived from the credentials
    // alone would stay equal and fail the check.
    session.setDashboard(DashboardAccess{QUuid::createUuid(), "ov_dash_sess=a", "m"});
    QVERIFY(session.dashboardID() != first);
    session.setDashboard(std::nullopt);
    QVERIFY(!session.dashboardID());
}

void AccountSessionTests::decodesLoginReplies_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("full") << QByteArray(R"({"access_token":"t","user_id":"@u:h","device_id":"D"})")
                          << true;
    QTest::newRow("no token") << QByteArray(R"({"user_id":"@u:h"})") << false;
    QTest::newRow("numeric user") << QByteArray(R"({"access_token":"t","user_id":5})") << false;
}

void AccountSessionTests::decodesLoginReplies() {
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    // Cleared only by DecodingError. The token is compared inside the try, so just the rows that
    // decode reach it, and these must use "t" as their token.
    bool decoded = true;
    try {
        const LoginResponse reply = decodeJSON<LoginResponse>(json);
        QCOMPARE(reply.accessToken, QString("t"));
    } catch (const DecodingError&) {
        decoded = false;
    }
    QCOMPARE(decoded, decodes);
}

// Supplies main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(AccountSessionTests)
