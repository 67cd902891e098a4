/*
 * Checks dashboard file names, listings, cookies and sign-in, together with uploads to the team
 * and personal areas. Pure helpers are called directly on tables of input. Network calls go
 * through an APIClient to a LoopbackServer that gives canned replies and records requests, so a
 * test can check both the result and exactly what was sent. sessionFor builds the account that
 * points at this server, alpha the team, and statusOf turns a thrown APIError into one number that
 * a table column can hold.
 */
#include "DashboardTests.h"

#include "LoopbackServer.h"
#include "Network/APIClient.h"
#include "Network/DashboardWire.h"
#include "TestSupport.h"

#include <QTest>

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Puts both services on one loopback server under different prefixes, so the recorded target shows
// which was called: /hs for the homeserver and /ctl for the controller. The token "own" is the
// account's own and must stay distinct from the dashboard's. With dashboard set to false the
// session has no DashboardAccess, which the 401 case needs.
AccountSession sessionFor(const LoopbackServer& server, bool dashboard = true) {
    AccountSession session(ServerAddress(server.address() + "/hs"),
                           ServerAddress(server.address() + "/ctl"), "own", "@ann:h");
    // A fresh random id on each call means two sessions from this helper never share a dashboard
    // id.
    if (dashboard)
        session.setDashboard(DashboardAccess{QUuid::createUuid(), "ov_dash_sess=c1", "dt"});
    return session;
}

// The two names differ on purpose: requests carry "alpha" in the team query, while the server's
// listing root uses "阿尔法". Only ann is a human member, which the refused upload by "bob" relies
// on.
Team alpha() {
    return decodeJSON<Team>(R"({"name":"alpha","teamName":"阿尔法","humanMembers":["ann"]})");
}

// Returns 0 when nothing is thrown, the HTTP status for errors of kind Http, and the negated kind
// for other APIErrors. An HTTP 403 thus gives 403, while a bad address gives
// -int(Kind::InvalidAddress), so one int column covers both sorts. Exceptions of other types pass
// through to the caller.
int statusOf(const std::function<void()>& run) {
    try {
        run();
        return 0;
    } catch (const APIError& error) {
        return error.kind() == APIError::Kind::Http ? error.status() : -int(error.kind());
    }
}

// Has 36 characters with hex digits in both cases, so together with the dash after it the prefix
// on a saved name is 37 characters long.
const QString uuid = "0F8A5B2C-1D3E-4F60-8A9B-ABCDEFabcdef";

} // namespace

// Spaces, Chinese text and emoji are accepted. Empty names, "..", slashes and control characters
// are refused.
void DashboardTests::validNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("chinese") << "阿尔法 团队" << true;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("tab") << "a\tb" << false;
    // DEL is code 127, above the printable ASCII range, so a test for codes below 32 alone would
    // let it through.
    QTest::newRow("DEL") << QString("a") + QChar(127) << false;
    QTest::newRow("emoji") << "😀.png" << true;
}

void DashboardTests::validNames() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(TeamFile::valid(name), valid);
}

// The id prefix is hidden only for a file that lies directly in one of the two save folders, and
// only if the prefix is a well-formed UUID with text after it. The other rows each break one of
// these conditions and expect the name unchanged.
void DashboardTests::displayNames_data() {
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QString>("shown");
    QTest::newRow("saved") << QStringList{"聊天附件", uuid + "-report.pdf"} << false
                           << "report.pdf";
    QTest::newRow("task folder") << QStringList{"任务文件", uuid + "-a"} << false << "a";
    // Three components place the file one folder below the save folder, so its prefix stays.
    QTest::newRow("deeper") << QStringList{"聊天附件", "x", uuid + "-report.pdf"} << false
                            << uuid + "-report.pdf";
    // Replacing the first digit with X keeps the length and the dashes right, so only a check of
    // the hex digits can tell this from a real prefix.
    QTest::newRow("broken uuid") << QStringList{"聊天附件", "X" + uuid.mid(1) + "-r.pdf"} << false
                                 << "X" + uuid.mid(1) + "-r.pdf";
    // The name is the 37-character prefix and nothing more. Cutting it would leave an empty name
    // to show.
    QTest::newRow("exactly 37") << QStringList{"聊天附件", uuid + "-"} << false << uuid + "-";
    QTest::newRow("other folder") << QStringList{"docs", uuid + "-r.pdf"} << false
                                  << uuid + "-r.pdf";
    QTest::newRow("folder") << QStringList{"聊天附件", uuid + "-r"} << true << uuid + "-r";
}

void DashboardTests::displayNames() {
    QFETCH(QStringList, components);
    QFETCH(bool, directory);
    QFETCH(QString, shown);
    const TeamFile file{"alpha", "teams/a/shared/", components, directory, std::nullopt};
    QCOMPARE(file.displayName(), shown);
    // The id is the root followed by the components joined with slashes. A directory gets a
    // closing slash, which keeps its id apart from that of a file with the same name.
    QCOMPARE(file.id(), "teams/a/shared/" + components.join('/') + (directory ? "/" : ""));
}

// Both rows read the same listing, once from the top and once from inside folder "a". Ids come
// back in the order of the reply and include the root "r/".
void DashboardTests::listingEntries_data() {
    QTest::addColumn<QStringList>("folder");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("top level") << QStringList{} << QStringList{"r/a/", "r/b.txt", "r/.keep"};
    QTest::newRow("folder a") << QStringList{"a"} << QStringList{"r/a/b.txt", "r/a/.keep"};
}

void DashboardTests::listingEntries() {
    QFETCH(QStringList, folder);
    QFETCH(QStringList, ids);
    // The keys are relative to the root. Folder "a" must yield one a/.keep although the key occurs
    // twice, and the zero-sized a/.orvanta-keep must not appear. A null or absent size does not
    // drop a file, as b.txt and the top-level .keep show. Keys with a ".." or an empty piece,
    // a/../x and a//c, are left out.
    const auto listing = decodeJSON<DashboardListing>(R"({"root":"r/","objects":[
      {"key":"a/","isPrefix":true},{"key":"a/b.txt","size":3,"isPrefix":false},
      {"key":"a/.keep","size":0,"isPrefix":false},{"key":"a/.orvanta-keep","size":0,"isPrefix":false},
      {"key":"a/.keep","size":5,"isPrefix":false},{"key":"b.txt","size":null,"isPrefix":false},
      {"key":".keep","isPrefix":false},{"key":"a/../x","isPrefix":false},
      {"key":"a//c","isPrefix":false}]})");
    QStringList got;
    for (const TeamFile& file : listing.entries("alpha", folder))
        got.append(file.id());
    QCOMPARE(got, ids);
}

// Several Set-Cookie headers arrive as one value with a line feed between them, which is how
// QNetworkReply joins them. The result is the bare name=value pair without attributes, or nullopt
// if no cookie qualifies.
void DashboardTests::sessionCookieChoice_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("url");
    QTest::addColumn<std::optional<QString>>("cookie");
    // Nothing is sent to this address. It only supplies the scheme and host that the Secure and
    // Domain attributes are checked against.
    const QString http = "http://127.0.0.1:8/ctl/dashboard/api/auth/login/";
    QTest::newRow("second of two") << QByteArray("other=1; Path=/\nov_dash_sess=abc; HttpOnly")
                                   << http << std::optional<QString>("ov_dash_sess=abc");
    // An empty value does not count as a session, so the search has to go on to the next header.
    QTest::newRow("empty then filled") << QByteArray("ov_dash_sess=; Path=/\nov_dash_sess=xyz")
                                       << http << std::optional<QString>("ov_dash_sess=xyz");
    QTest::newRow("first filled wins") << QByteArray("ov_dash_sess=a\nov_dash_sess=b") << http
                                       << std::optional<QString>("ov_dash_sess=a");
    QTest::newRow("secure over http")
        << QByteArray("ov_dash_sess=abc; Secure") << http << std::optional<QString>();
    QTest::newRow("secure over https")
        << QByteArray("ov_dash_sess=abc; Secure") << "https://h.example/x"
        << std::optional<QString>("ov_dash_sess=abc");
    QTest::newRow("other domain") << QByteArray("ov_dash_sess=abc; Domain=evil.example") << http
                                  << std::optional<QString>();
    // Cookie names are case-sensitive, so this is a different cookie.
    QTest::newRow("name differs in case")
        << QByteArray("OV_DASH_SESS=abc") << http << std::optional<QString>();
    QTest::newRow("none") << QByteArray() << http << std::optional<QString>();
}

void DashboardTests::sessionCookieChoice() {
    QFETCH(QByteArray, header);
    QFETCH(QString, url);
    QFETCH(std::optional<QString>, cookie);
    QCOMPARE(dashboardSessionCookie(header, QUrl(url)), cookie);
}

// Compares the body byte for byte, since boundary lines and CRLFs must be exact for a server to
// split it. The payload contains a CRLF and a NUL, which must pass through unchanged.
void DashboardTests::multipartBytes() {
    const QByteArray body =
        multipartBody("B-1", "报告.txt", "text/plain", QByteArray("a\r\nb\0c", 6));
    // The hex escapes are the UTF-8 bytes of 报告, so the file name is expected raw and not
    // percent-encoded.
    const char expected[] = "--B-1\r\nContent-Disposition: form-data; name=\"file\"; "
                            "filename=\"\xE6\x8A\xA5\xE5\x91\x8A.txt\"\r\n"
                            "Content-Type: text/plain\r\n\r\na\r\nb\0c\r\n--B-1--\r\n";
    // Subtracting 1 drops the literal's closing NUL, while sizeof still counts the one inside the
    // payload, where strlen would stop.
    QCOMPARE(body, QByteArray(expected, sizeof(expected) - 1));
}

// Only builds requests and never sends them; the server just lends its address. The expected URL
// has a slash after the last path piece, the query sorted by key (prefix before team, though
// passed the other way round), and the empty prefix kept.
void DashboardTests::routesEndInASlashAndNeedAccess() {
    LoopbackServer server;
    const QNetworkRequest request =
        APIClient::dashboardURLRequest(sessionFor(server), {"orvanta", "collaboration-files"},
                                       {{"team", "Alpha"}, {"prefix", ""}});
    QCOMPARE(request.url().toString(QUrl::FullyEncoded),
             server.address() +
                 "/ctl/dashboard/api/orvanta/collaboration-files/?prefix=&team=Alpha");
    QCOMPARE(request.rawHeader("Cookie"), QByteArray("ov_dash_sess=c1"));
    // The login route must go out without the old cookie even when the session still has one.
    QVERIFY(!APIClient::dashboardURLRequest(sessionFor(server), {"auth", "login"})
                 .hasRawHeader("Cookie"));
    // Without dashboard access the request fails with a 401 raised on the client, because no
    // server has been asked.
    QCOMPARE(statusOf([&] {
                 APIClient::dashboardURLRequest(sessionFor(server, false), {"orvanta", "avatars"});
             }),
             401);
    // The tab makes the path piece invalid, so this is an address error and not an HTTP one.
    QCOMPARE(statusOf([&] {
                 APIClient::dashboardURLRequest(sessionFor(server), {"a", "x\ty"});
             }),
             -int(APIError::Kind::InvalidAddress));
}

// Follows a successful sign-in: first the dashboard login, then a call to the controller's /me
// with the account's own token, whose name must agree with the username in the login reply. Only
// then does the caller get a new session with the cookie and the Matrix token from the reply.
void DashboardTests::connectsWithACheckedReply() {
    LoopbackServer server([](const RecordedRequest& request) {
        if (request.path() == "/ctl/api/v1/me")
            return CannedReply{200, {}, R"({"name":"ann","permissionLevel":1})"};
        return CannedReply{200,
                           {{"Set-Cookie", "ov_dash_sess=new1; Path=/; HttpOnly"}},
                           R"({"success":true,"mode":"matrix",
                               "matrix":{"userId":"@ann:h","accessToken":"dash"},
                               "user":{"username":"ann"}})"};
    });
    APIClient client;
    const AccountSession old = sessionFor(server);
    const AccountSession session = awaitTask(client.connectDashboard(old, "pw"));
    QCOMPARE(session.dashboard()->cookie, QString("ov_dash_sess=new1"));
    QCOMPARE(session.dashboard()->matrixToken, QString("dash"));
    // The new access has its own id, so it can be told apart from the one it replaces.
    QVERIFY(session.dashboardID() != old.dashboardID());
    QCOMPARE(server.requests().size(), 2);
    const RecordedRequest& login = server.requests().first();
    QCOMPARE(login.target, QByteArray("/ctl/dashboard/api/auth/login/"));
    QVERIFY(!login.header("Cookie"));
    QCOMPARE(login.header("Content-Type"), std::optional<QByteArray>("application/json"));
    // Both sides are decoded first, so the order of keys and the spacing in the body do not
    // matter.
    QCOMPARE(JSONValue::decode(login.body),
             JSONValue::decode(R"({"username":"@ann:h","password":"pw"})"));
    QCOMPARE(server.requests().at(1).header("Authorization"),
             std::optional<QByteArray>("Bearer own"));
}

// Each reply is wrong in one respect, and "after" lists the paths requested once the login has
// been answered. An empty list means nothing may follow. A cookie received in a refused reply
// still opens a dashboard session, hence the logout there.
void DashboardTests::rejectedSignInIsSignedOut_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("setCookie");
    QTest::addColumn<QByteArrayList>("after");
    // The homeserver logout ends the Matrix session the dashboard opened, so it is expected only
    // in rows where the reply's token is to be given up as well.
    const QByteArrayList both{"/ctl/dashboard/api/auth/logout/", "/hs/_matrix/client/v3/logout"};
    const QByteArrayList dashboardOnly{"/ctl/dashboard/api/auth/logout/"};
    const QByteArray cookie = "ov_dash_sess=s";
    QTest::newRow("success as text")
        << QByteArray(
               R"({"success":"true","mode":"matrix","matrix":{"userId":"@ann:h","accessToken":"d"},"user":{"username":"ann"}})")
        << cookie << both;
    QTest::newRow("other mode")
        << QByteArray(
               R"({"success":true,"mode":"password","matrix":{"userId":"@ann:h","accessToken":"d"},"user":{"username":"ann"}})")
        << cookie << dashboardOnly;
    QTest::newRow("other user")
        << QByteArray(
               R"({"success":true,"mode":"matrix","matrix":{"userId":"@bob:h","accessToken":"d"},"user":{"username":"ann"}})")
        << cookie << dashboardOnly;
    // The reply hands back the account's own token. Logging that out at the homeserver would end
    // the user's own session, so only the dashboard logout may follow.
    QTest::newRow("own token")
        << QByteArray(
               R"({"success":true,"mode":"matrix","matrix":{"userId":"@ann:h","accessToken":"own"},"user":{"username":"ann"}})")
        << cookie << dashboardOnly;
    // This reply is well formed, so the /me call is made. Its name "ann" then differs from "Ann",
    // and both logouts follow.
    QTest::newRow("profile name differs in case")
        << QByteArray(
               R"({"success":true,"mode":"matrix","matrix":{"userId":"@ann:h","accessToken":"d"},"user":{"username":"Ann"}})")
        << cookie << (QByteArrayList{"/ctl/api/v1/me"} + both);
    // A Secure cookie is not usable over plain http, so there is no dashboard session to close and
    // no request after the login.
    QTest::newRow("secure cookie over http")
        << QByteArray(
               R"({"success":true,"mode":"matrix","matrix":{"userId":"@ann:h","accessToken":"d"},"user":{"username":"ann"}})")
        << QByteArray("ov_dash_sess=s; Secure") << QByteArrayList{};
}

void DashboardTests::rejectedSignInIsSignedOut() {
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, setCookie);
    QFETCH(QByteArrayList, after);
    LoopbackServer server([&](const RecordedRequest& request) {
        if (request.path() == "/ctl/api/v1/me")
            return CannedReply{200, {}, R"({"name":"ann","permissionLevel":1})"};
        if (request.path() == "/ctl/dashboard/api/auth/login/")
            return CannedReply{200, {{"Set-Cookie", setCookie}}, reply};
        return CannedReply{200, {}, "{}"};
    });
    APIClient client;
    QCOMPARE(statusOf([&] { awaitTask(client.connectDashboard(sessionFor(server), "pw")); }),
             -int(APIError::Kind::InvalidResponse));
    QByteArrayList paths;
    // Skips the login itself, which is the first request in each row.
    for (const RecordedRequest& request : server.requests().mid(1))
        paths.append(request.path());
    QCOMPARE(paths, after);
    // Applies only where the dashboard logout comes last; in the rows with both logouts the
    // homeserver's is last. The comparison with setCookie works because these rows send the cookie
    // without attributes.
    if (!after.isEmpty() && after.last().endsWith("/auth/logout/"))
        QCOMPARE(server.requests().last().header("Cookie"), std::optional<QByteArray>(setCookie));
}

// The root in the reply must belong to the team that was asked for. It is built from teamName,
// teams/阿尔法/shared/, while the resulting files carry the team's name "alpha". A root of
// teams/beta/shared/ makes the whole reply invalid, even with no objects in it.
void DashboardTests::listingRootMustBeTheTeams() {
    LoopbackServer server;
    server.reply(
        {200,
         {},
         R"({"root":"teams/阿尔法/shared/","objects":[{"key":"x.txt","isPrefix":false}]})"});
    APIClient client;
    const QList<TeamFile> files = awaitTask(client.teamFiles(sessionFor(server), alpha(), {}));
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().team, QString("alpha"));
    QCOMPARE(server.requests().first().target,
             QByteArray("/ctl/dashboard/api/orvanta/collaboration-files/?prefix=&team=alpha"));
    server.reply({200, {}, R"({"root":"teams/beta/shared/","objects":[]})"});
    QCOMPARE(statusOf([&] { awaitTask(client.teamFiles(sessionFor(server), alpha(), {})); }),
             -int(APIError::Kind::InvalidResponse));
}

// The server may store the file under another name, so the result takes its components from the
// returned key: "r.txt" is sent and "r-1.txt" comes back. The reply has no size, and the 3 is the
// length of "abc".
void DashboardTests::uploadsOneMultipartPart() {
    LoopbackServer server;
    server.reply({201, {}, R"({"key":"聊天附件/r-1.txt","etag":"e"})"});
    APIClient client;
    const TeamFile file = awaitTask(client.saveToTeam(
        sessionFor(server), alpha(), "ann", SaveDirectory::Chat, "r.txt", "abc", "text/plain"));
    QCOMPARE(file, (TeamFile{"alpha", "teams/阿尔法/shared/", {"聊天附件", "r-1.txt"}, false, 3}));
    const RecordedRequest& request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target,
             QByteArray("/ctl/dashboard/api/orvanta/collaboration-files/"
                        "?prefix=%E8%81%8A%E5%A4%A9%E9%99%84%E4%BB%B6%2F&team=alpha"));
    const QByteArray type = request.header("Content-Type").value_or("");
    QVERIFY(type.startsWith("multipart/form-data; boundary="));
    // The text "multipart/form-data; boundary=" is 30 characters long, so the rest is the
    // boundary. It is random, which is why the expected body is rebuilt from it below.
    const QString boundary = QString::fromUtf8(type.mid(30));
    QVERIFY(!QUuid::fromString(boundary).isNull());
    QCOMPARE(boundary, boundary.toUpper());
    QCOMPARE(request.body, multipartBody(boundary, "r.txt", "text/plain", "abc"));
}

// The first three rows are refused before anything is sent, although the server would have
// answered 200. The last two fail only on the reply, whose key must be the chosen save folder plus
// exactly one name.
void DashboardTests::uploadChecks_data() {
    QTest::addColumn<QString>("human");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("outcome");
    const int invalidAddress = -int(APIError::Kind::InvalidAddress);
    const int invalidResponse = -int(APIError::Kind::InvalidResponse);
    const QByteArray ok = R"({"key":"聊天附件/a.txt"})";
    QTest::newRow("not a member") << "bob"
                                  << "a.txt"
                                  << "text/plain" << ok << 403;
    QTest::newRow("quote in name") << "ann"
                                   << "a\".txt"
                                   << "text/plain" << ok << invalidAddress;
    // A line break in the type would start a new header line inside the multipart body.
    QTest::newRow("line break in type") << "ann"
                                        << "a.txt"
                                        << "text/plain\r\nX: y" << ok << invalidAddress;
    QTest::newRow("key in other folder")
        << "ann"
        << "a.txt"
        << "text/plain" << QByteArray(R"({"key":"任务文件/a.txt"})") << invalidResponse;
    QTest::newRow("key of three pieces")
        << "ann"
        << "a.txt"
        << "text/plain" << QByteArray(R"({"key":"聊天附件/x/a.txt"})") << invalidResponse;
}

void DashboardTests::uploadChecks() {
    QFETCH(QString, human);
    QFETCH(QString, name);
    QFETCH(QString, mime);
    QFETCH(QByteArray, reply);
    QFETCH(int, outcome);
    LoopbackServer server;
    server.reply({200, {}, reply});
    APIClient client;
    QCOMPARE(statusOf([&] {
                 awaitTask(client.saveToTeam(sessionFor(server), alpha(), human,
                                             SaveDirectory::Chat, name, "x", mime));
             }),
             outcome);
    // An invalid response needs one request to have been made; the other outcomes must leave the
    // server untouched.
    QCOMPARE(server.requests().size(), outcome == -int(APIError::Kind::InvalidResponse) ? 1 : 0);
}

// A personal save goes to the controller as a PUT with the account's own token, not to the
// dashboard. The name gets a random UUID and a dash in front, and the returned size of 4 is the
// length of "%PDF", since the reply is empty.
void DashboardTests::savesToThePersonalArea() {
    LoopbackServer server;
    server.reply({201, {}, ""});
    APIClient client;
    const WorkspaceFile file = awaitTask(client.saveToPersonal(
        sessionFor(server), "ann", SaveDirectory::Task, "报告.pdf", "%PDF", "application/pdf"));
    QVERIFY(file.name.endsWith("-报告.pdf"));
    QVERIFY(!QUuid::fromString(file.name.left(36)).isNull());
    QCOMPARE(file.size, std::optional<qint64>(4));
    QCOMPARE(file.source, (WorkspaceFile::Source{WorkspaceFile::Personal{"ann", {"任务文件"}}}));
    const RecordedRequest& request = server.requests().first();
    QCOMPARE(request.method, QByteArray("PUT"));
    // The target is decoded before comparing because the Chinese folder and file names travel
    // percent-encoded.
    QCOMPARE(QUrl::fromPercentEncoding(request.target),
             "/ctl/api/v1/humans/ann/files/任务文件/" + file.name);
    // With "*" the PUT succeeds only if nothing exists at that path, so an existing file is not
    // overwritten. The server answers 412 otherwise, and that status reaches the caller below.
    QCOMPARE(request.header("If-None-Match"), std::optional<QByteArray>("*"));
    QCOMPARE(request.header("Content-Type"), std::optional<QByteArray>("application/pdf"));
    QCOMPARE(request.header("Authorization"), std::optional<QByteArray>("Bearer own"));
    QVERIFY(!request.header("Accept"));
    QCOMPARE(request.body, QByteArray("%PDF"));

    server.reply({412, {}, R"({"error":"exists"})"});
    QCOMPARE(statusOf([&] {
                 awaitTask(client.saveToPersonal(sessionFor(server), "ann", SaveDirectory::Chat,
                                                 "a.txt", "x", "text/plain"));
             }),
             412);
    QCOMPARE(statusOf([&] {
                 awaitTask(client.saveToPersonal(sessionFor(server), "ann", SaveDirectory::Chat,
                                                 "a/b.txt", "x", "text/plain"));
             }),
             -int(APIError::Kind::InvalidAddress));
    // Two requests, the 201 and the 412. The name with a slash was refused before sending.
    QCOMPARE(server.requests().size(), 2);
}

// Only a string under "error" is used as the message. A number there, or a body that is not JSON,
// gives the fixed text "Dashboard".
void DashboardTests::dashboardErrorTexts_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("error text") << QByteArray(R"({"error":"quota"})") << "quota";
    QTest::newRow("error number") << QByteArray(R"({"error":5})") << "Dashboard";
    QTest::newRow("html") << QByteArray("<html></html>") << "Dashboard";
}

void DashboardTests::dashboardErrorTexts() {
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    LoopbackServer server;
    server.reply({507, {}, body});
    APIClient client;
    try {
        awaitTask(client.dashboardAvatar(sessionFor(server), "ann", false));
        // Reached only if no error was thrown; without it such a run would skip the checks in the
        // handler and could still pass.
        QFAIL("a 507 must fail");
    } catch (const APIError& error) {
        QCOMPARE(error.status(), 507);
        QCOMPARE(error.serverText(), text);
    }
    QCOMPARE(server.requests().first().target,
             QByteArray("/ctl/dashboard/api/orvanta/avatars/human/ann/"));
}

QTEST_GUILESS_MAIN(DashboardTests)
