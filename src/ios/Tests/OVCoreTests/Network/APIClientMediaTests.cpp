/*
 * Drives APIClient's media calls against an HTTP server on the loopback interface and checks both
 * what was sent and what came back. A test that needs the network builds its own LoopbackServer
 * and APIClient, so no state passes between tests. The server answers from a canned reply or from
 * a handler that looks at the request path, the client call is awaited or its failure taken, and
 * only then are the recorded requests inspected. Much of the checking concerns the fallback from
 * the newer media path to the older one, and media addresses that must be refused before anything
 * is sent.
 */
#include "APIClientMediaTests.h"

#include "MatrixTestSession.h"

#include <QFile>
#include <QTest>

#include <functional>

namespace {

//! A server answering the newer media path with `current` and the older one with `older`.
LoopbackServer::Handler mediaPaths(int current, int older) {
    // The two codes are captured by value because the handler runs long after this function has
    // returned.
    return [current, older](const RecordedRequest& request) {
        // The prefix alone picks the answer. With mediaPaths(404, 200), a request for
        // /_matrix/client/v1/media/download/h/m1 gets 404, and one for
        // /_matrix/media/v3/download/h/m1 gets 200 with the body "older".
        const bool isCurrent = request.path().startsWith("/_matrix/client/v1/media/");
        const int status = isCurrent ? current : older;
        // A successful body names the path that served it, so a test can tell which request
        // supplied the bytes. Any status other than 200 carries the same JSON error, even a 401 or
        // 500, so the client's choice in those rows rests on the status.
        const QByteArray body = status == 200 ? (isCurrent ? "current" : "older")
                                              : R"({"errcode":"M_NOT_FOUND","error":"gone"})";
        return CannedReply{status, {{"Content-Type", "application/octet-stream"}}, body};
    };
}

// Targets are kept as sent, with query and percent-encoding, and in the order the server recorded
// them, so comparing the list also checks that the newer path was tried first.
QByteArrayList targets(const LoopbackServer& server) {
    QByteArrayList result;
    for (const auto& request : server.requests())
        result.append(request.target);
    return result;
}

} // namespace

void APIClientMediaTests::mediaParts_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QStringList>("parts"); // empty for none
    QTest::newRow("server and id") << "mxc://h.example/abc" << QStringList{"h.example", "abc"};
    QTest::newRow("a third piece") << "mxc://h/abc/extra" << QStringList{};
    QTest::newRow("an empty id") << "mxc://h/" << QStringList{};
    QTest::newRow("an empty piece") << "mxc://h//abc" << QStringList{};
    QTest::newRow("no id") << "mxc://h" << QStringList{};
    QTest::newRow("dot") << "mxc://h/." << QStringList{};
    QTest::newRow("dot dot server") << "mxc://../abc" << QStringList{};
    QTest::newRow("backslash") << "mxc://h/..\\etc" << QStringList{};
    QTest::newRow("NUL") << QString("mxc://h/a") + QChar(u'\0') << QStringList{};
    QTest::newRow("another scheme") << "https://h/abc" << QStringList{};
    QTest::newRow("upper-case scheme") << "MXC://h/abc" << QStringList{};
}

void APIClientMediaTests::mediaParts() {
    QFETCH(QString, uri);
    QFETCH(QStringList, parts);
    // A refused address gives no value, which value_or turns into the empty list that the rows use
    // for it.
    QCOMPARE(APIClient::mediaParts(uri).value_or(QStringList{}), parts);
}

void APIClientMediaTests::unusableURIsAreNotFetched_data() {
    QTest::addColumn<QString>("uri");
    QTest::newRow("traversal") << "mxc://h/..";
    QTest::newRow("a third piece") << "mxc://h/a/b";
    QTest::newRow("backslash") << "mxc://h\\x/a";
}

void APIClientMediaTests::unusableURIsAreNotFetched() {
    QFETCH(QString, uri);
    // Both paths would answer 200, so a failure here can only come from the client's own check of
    // the address. The empty request list at the end shows that the check comes before sending.
    LoopbackServer server(mediaPaths(200, 200));
    APIClient client;
    const auto session = loopbackSession(server.address());
    QVERIFY(failsWith(client.download(session, uri), APIError::Kind::InvalidAddress));
    QVERIFY(failsWith(client.thumbnail(session, uri), APIError::Kind::InvalidAddress));
    QVERIFY(server.requests().isEmpty());
}

// Of the statuses tried here only 404 leads to a second request. After 401 or 500 the download
// ends at once, although the older path stands ready with a 200. When both paths give 404 the
// count stays at two, so the fallback is not repeated.
void APIClientMediaTests::downloadFallsBackAfter404_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("older");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status"); // of the error, 0 for success
    QTest::addColumn<int>("requests");
    QTest::newRow("the newer path") << 200 << 404 << QByteArray("current") << 0 << 1;
    QTest::newRow("404 falls back") << 404 << 200 << QByteArray("older") << 0 << 2;
    QTest::newRow("500 does not fall back") << 500 << 200 << QByteArray() << 500 << 1;
    QTest::newRow("two 404s give the second") << 404 << 404 << QByteArray() << 404 << 2;
    QTest::newRow("401 does not fall back") << 401 << 200 << QByteArray() << 401 << 1;
}

void APIClientMediaTests::downloadFallsBackAfter404() {
    QFETCH(int, current);
    QFETCH(int, older);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, requests);
    LoopbackServer server(mediaPaths(current, older));
    APIClient client;
    auto task = client.download(loopbackSession(server.address()), "mxc://h.example/m1");
    if (status) {
        const auto error = failureOf<APIError>(std::move(task));
        QVERIFY(error);
        QCOMPARE(error->status(), status);
        // Raw transfers read no server text.
        QCOMPARE(error->serverText(), standardReasonPhrase(status));
    } else {
        QCOMPARE(awaitTask(std::move(task)), body);
    }
    QByteArrayList expected{"/_matrix/client/v1/media/download/h.example/m1",
                            "/_matrix/media/v3/download/h.example/m1"};
    // The row's count cuts the list of expected targets: 1 leaves just the newer path, 2 keeps
    // both in order. A wrong number of requests therefore fails here too.
    QCOMPARE(targets(server), expected.mid(0, requests));
    const RecordedRequest& first = server.requests().first();
    QCOMPARE(first.method, QByteArray("GET"));
    QCOMPARE(first.header("Authorization"), std::optional<QByteArray>("Bearer tok"));
    QVERIFY(!first.header("Accept"));
}

// A 404 falls back, while 400 and 405 do so only when the errcode is M_UNRECOGNIZED, which says
// that the endpoint itself is unknown. A 400 with another errcode or no body is a verdict on the
// request and stands, and a 403 stands even with M_UNRECOGNIZED.
void APIClientMediaTests::fallsBackWhenTheServerDoesNotKnowThePath_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("errcode");
    QTest::addColumn<bool>("fallsBack");
    QTest::newRow("404") << 404 << QByteArray("M_NOT_FOUND") << true;
    QTest::newRow("400 of an unknown endpoint") << 400 << QByteArray("M_UNRECOGNIZED") << true;
    QTest::newRow("405 of an unknown endpoint") << 405 << QByteArray("M_UNRECOGNIZED") << true;
    QTest::newRow("a bad request") << 400 << QByteArray("M_INVALID_PARAM") << false;
    QTest::newRow("400 without a body") << 400 << QByteArray() << false;
    QTest::newRow("403 of an unknown endpoint") << 403 << QByteArray("M_UNRECOGNIZED") << false;
}

void APIClientMediaTests::fallsBackWhenTheServerDoesNotKnowThePath() {
    QFETCH(int, status);
    QFETCH(QByteArray, errcode);
    QFETCH(bool, fallsBack);
    // Capturing by reference works because status and errcode are declared before the server and
    // so outlive it.
    LoopbackServer server([&](const RecordedRequest& request) {
        if (!request.path().startsWith("/_matrix/client/v1/media/"))
            return CannedReply{200, {{"Content-Type", "image/png"}}, "older"};
        // The raw string pieces join to {"errcode":"M_UNRECOGNIZED","error":"x"} for that errcode;
        // an empty errcode sends no body at all.
        const QByteArray body =
            errcode.isEmpty() ? QByteArray() : R"({"errcode":")" + errcode + R"(","error":"x"})";
        return CannedReply{status, {}, body};
    });
    APIClient client;
    const AccountSession session = loopbackSession(server.address());
    const QString uri = QStringLiteral("mxc://h/m1");
    // The file points at the same media address as the direct calls, so all four fetches below can
    // share one set of expectations.
    const WorkspaceFile file{"a.png", WorkspaceFile::Matrix{uri}, {}, {}, false, {}};
    // Every media fetch: download, thumbnail, a file's bytes and its preview copy.
    const std::function<QCoro::Task<QByteArray>()> fetches[] = {
        [&] { return client.download(session, uri); },
        [&] { return client.thumbnail(session, uri); },
        [&] { return client.data(session, file); },
        [&]() -> QCoro::Task<QByteArray> {
            // Reading the copy back from disk lets this fetch be compared by its bytes like the
            // others. The lambda is a coroutine, so its return type has to be spelled out, and its
            // captures live in the closure, which the array keeps alive until the task is done.
            const auto copy = co_await client.localFile(session, file);
            QFile read(copy->path());
            read.open(QIODevice::ReadOnly);
            co_return read.readAll();
        },
    };
    for (const auto& fetch : fetches) {
        // The server goes on recording across all four fetches, so each is measured from the count
        // before it: with a fallback the first goes from 0 to 2 and the second from 2 to 4.
        const qsizetype before = server.requests().size();
        if (fallsBack) {
            QCOMPARE(awaitTask(fetch()), QByteArray("older"));
            QCOMPARE(server.requests().size(), before + 2);
        } else {
            const auto error = failureOf<APIError>(fetch());
            QVERIFY(error);
            QCOMPARE(error->status(), status);
            // The text must be the standard phrase for the status, not the "x" from the JSON body.
            QCOMPARE(error->serverText(), standardReasonPhrase(status));
            QCOMPARE(server.requests().size(), before + 1);
        }
    }
}

void APIClientMediaTests::thumbnailQuery() {
    // Refusing the newer path forces both requests, so one run shows that the size and method
    // parameters are the same on each.
    LoopbackServer server(mediaPaths(404, 200));
    APIClient client;
    QCOMPARE(awaitTask(client.thumbnail(loopbackSession(server.address()), "mxc://h/m1")),
             QByteArray("older"));
    QCOMPARE(
        targets(server),
        QByteArrayList({"/_matrix/client/v1/media/thumbnail/h/m1?height=320&method=scale&width=400",
                        "/_matrix/media/v3/thumbnail/h/m1?height=320&method=scale&width=400"}));
}

void APIClientMediaTests::unsafePathComponentsAreRefused() {
    LoopbackServer server(mediaPaths(200, 200));
    APIClient client;
    const auto session = loopbackSession(server.address());
    // The pieces are handed over already split, so the refusal has to come from mediaBytes itself
    // and not from parsing an address. An empty piece, a dot dot and either kind of slash would
    // each change which path is meant.
    for (const QString& piece : {QString(), QString(".."), QString("a/b"), QString("a\\b")}) {
        QVERIFY(failsWith(client.mediaBytes(session, {"media", "v3", "download", "h", piece}),
                          APIError::Kind::InvalidAddress));
    }
    QVERIFY(server.requests().isEmpty());
}

void APIClientMediaTests::uploadRequest() {
    LoopbackServer server;
    server.reply({200, {}, R"({"content_uri":"mxc://h/up1"})"});
    APIClient client;
    // The length is given because the data holds a NUL at index 6. Without it QByteArray would
    // stop there and keep 6 of the 12 bytes, and the body check could not notice binary data being
    // cut short.
    const QByteArray data("\x89PNG\r\n\0bytes", 12);
    const QString uri = awaitTask(
        client.upload(loopbackSession(server.address()), "报告 1+1.png", data, "image/png"));
    QCOMPARE(uri, QStringLiteral("mxc://h/up1"));
    const RecordedRequest& request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    // Each of the two Chinese characters becomes three escaped UTF-8 bytes, and the space becomes
    // %20. The plus must become %2B, since a bare one in a query is often read as a space.
    QCOMPARE(request.target,
             QByteArray("/_matrix/media/v3/upload?filename=%E6%8A%A5%E5%91%8A%201%2B1.png"));
    QCOMPARE(request.header("Content-Type"), std::optional<QByteArray>("image/png"));
    QCOMPARE(request.header("Authorization"), std::optional<QByteArray>("Bearer tok"));
    QVERIFY(!request.header("Accept"));
    QCOMPARE(request.body, data);
}

// A status of 200 is not enough: content_uri must be a string that is a usable media address, or
// the response counts as invalid. A reply that is not a JSON object fails earlier, as a decoding
// error. The codes 1 and 2 cannot be mistaken for HTTP statuses, which start at 100.
void APIClientMediaTests::uploadReply_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("outcome"); // 0 success, 1 invalid response, 2 decoding, else a status
    QTest::newRow("a media URI") << 200 << QByteArray(R"({"content_uri":"mxc://h/a"})") << 0;
    QTest::newRow("not a media URI")
        << 200 << QByteArray(R"({"content_uri":"mxc://h/a/../b"})") << 1;
    QTest::newRow("another scheme") << 200 << QByteArray(R"({"content_uri":"https://h/a"})") << 1;
    QTest::newRow("a number") << 200 << QByteArray(R"({"content_uri":3})") << 1;
    QTest::newRow("missing") << 200 << QByteArray("{}") << 1;
    QTest::newRow("not an object") << 200 << QByteArray(R"(["mxc://h/a"])") << 2;
    QTest::newRow("too large") << 413 << QByteArray(R"({"error":"big"})") << 413;
    // The wait time in the body is ignored here, and the error carries the plain phrase for 429.
    QTest::newRow("a 429 is no rate limit") << 429 << QByteArray(R"({"retry_after_ms":1})") << 429;
}

void APIClientMediaTests::uploadReply() {
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(int, outcome);
    LoopbackServer server;
    server.reply({status, {}, reply});
    APIClient client;
    auto task = client.upload(loopbackSession(server.address()), "a.txt", "x", "text/plain");
    switch (outcome) {
    case 0:
        QCOMPARE(awaitTask(std::move(task)), QStringLiteral("mxc://h/a"));
        break;
    case 1:
        QVERIFY(failsWith(std::move(task), APIError::Kind::InvalidResponse));
        break;
    case 2:
        QVERIFY(failureOf<DecodingError>(std::move(task)));
        break;
    // Any other outcome is the expected status itself, such as 413. The declaration below needs no
    // braces because this is the last label, so no case jumps past it.
    default:
        const auto error = failureOf<APIError>(std::move(task));
        QVERIFY(error);
        QCOMPARE(error->status(), outcome);
        QCOMPARE(error->serverText(), standardReasonPhrase(outcome));
    }
}

void APIClientMediaTests::uploadReportsProgress() {
    LoopbackServer server;
    server.reply({200, {}, R"({"content_uri":"mxc://h/big"})"});
    APIClient client;
    QList<int> reported;
    // At 2 MiB the body is large enough for the transfer to report more than once, which the
    // checks below depend on.
    const QByteArray data(2 * 1024 * 1024, 'x');
    awaitTask(client.upload(loopbackSession(server.address()), "big.bin", data,
                            "application/octet-stream",
                            [&reported](int percent) { reported.append(percent); }));
    QVERIFY(reported.size() > 1);
    QCOMPARE(reported.last(), 100);
    // Sorted allows equal neighbours, so a percentage may be reported twice but must never go
    // down.
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    QVERIFY(
        std::all_of(reported.begin(), reported.end(), [](int p) { return p >= 0 && p <= 100; }));
    QCOMPARE(server.requests().first().body.size(), data.size());
}

// Supplies a main with a QCoreApplication, whose event loop the network calls need, and without
// any GUI.
QTEST_GUILESS_MAIN(APIClientMediaTests)
