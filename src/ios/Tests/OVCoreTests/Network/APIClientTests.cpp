/*
 * Checks the HTTP layer of APIClient: how requests are built, how refusals and lost connections
 * become errors, and how large a reply may grow. Most checks go through a LoopbackServer whose
 * CannedReply can stay silent, misstate its length or never end. The helper outcomeOf turns
 * whatever a call throws into an Outcome, so one table row can name the expected kind, number and
 * text. outcomeOfCall runs the same check over JSON, raw bytes and downloads, and previewFiles
 * shows whether a failed download left something behind. Small pure rules, such as the rate-limit
 * wait and the upload percentage, are tested without a server.
 */
#include "APIClientTests.h"

#include "LoopbackServer.h"
#include "MatrixTestSession.h"
#include "Network/APIClient.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <variant>

namespace {

using Query = QMap<QString, QString>;
using Headers = QList<QPair<QByteArray, QByteArray>>;

// A flat record of how a call ended, so that results can be compared in data tables. A default one
// means success; number and text keep their defaults where a kind has nothing to put there.
struct Outcome {
    enum Kind { Success, RateLimited, HTTP, Invalid, Transport, Decoding, TooLarge } kind = Success;
    int number = 0; // seconds, status or network error code
    QString text;
};

// Awaits the task, drops its value and sorts what it throws. Two APIError kinds get an outcome of
// their own, and the remaining ones count as HTTP. For HTTP the text is the server's text, without
// the wording that description() adds around it; for the others it is the full description.
template <class T> Outcome outcomeOf(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
        return {};
    } catch (const APIClient::RateLimit& limit) {
        return {Outcome::RateLimited, limit.seconds, limit.description()};
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::InvalidResponse)
            return {Outcome::Invalid, 0, error.description()};
        if (error.kind() == APIError::Kind::TooLarge)
            return {Outcome::TooLarge, 0, error.description()};
        return {Outcome::HTTP, error.status(), error.serverText()};
    } catch (const TransportError& error) {
        return {Outcome::Transport, int(error.code()), error.description()};
    } catch (const DecodingError& error) {
        return {Outcome::Decoding, 0, error.description()};
    }
}

// Sends a GET with token "tok" through perform, which lets a RateLimit out as itself. The test for
// request below covers the variant that turns it into an HTTP 429.
QCoro::Task<JSONValue> get(APIClient& client, const LoopbackServer& server, QStringList path,
                           bool noStore = false, std::optional<double> timeout = {},
                           std::stop_token stop = {}) {
    return client.perform<JSONValue>(ServerAddress(server.address()), std::move(path), "tok", "GET",
                                     {}, std::nullopt, timeout, noStore, std::move(stop));
}

//! The calls that read a reply: JSON, raw bytes in memory, a download into a preview copy.
enum class Call { JSON, LargeJSON, Bytes, Download };

//! Runs `call` against the loopback server; a download's copy is dropped at once.
Outcome outcomeOfCall(APIClient& client, const LoopbackServer& server, Call call) {
    const AccountSession session = loopbackSession(server.address());
    switch (call) {
    case Call::JSON:
        return outcomeOf(get(client, server, {"_matrix", "x"}));
    case Call::LargeJSON:
        // Same request as the JSON case, but read under the larger cap that ReplySize::Large
        // selects.
        return outcomeOf(client.perform<JSONValue>(ServerAddress(server.address()),
                                                   {"_matrix", "x"}, "tok", "GET", {}, std::nullopt,
                                                   std::nullopt, false, {}, ReplySize::Large));
    case Call::Bytes:
        return outcomeOf(client.mediaBytes(session, {"media", "v3", "download", "h", "m"}));
    case Call::Download:
        return outcomeOf(client.downloadFile(
            APIClient::bytesRequest(session, {"media", "v3", "download", "h", "m"}, {}, true),
            "file.bin"));
    }
    // Every Call returns inside the switch; this line only gives the function a value for anything
    // else.
    return {};
}

//! Files left in the preview folder, copies and partial downloads alike.
QStringList previewFiles() {
    // Looks one level deep: loose files are listed by name, and a folder contributes the files
    // inside it. An empty folder adds nothing, so an empty result means that no file is left, not
    // that the directory itself is gone.
    QStringList files;
    const QDir root(FileDownload::previewDirectory());
    for (const QFileInfo& info : root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        files.append(info.isDir() ? QDir(info.filePath()).entryList(QDir::Files)
                                  : QStringList{info.fileName()});
    return files;
}

} // namespace

// Fixes the request in detail. The base path's closing slash must not double, and "$e/1" becomes
// %24e%2F1 so that it stays one segment. The query comes out in key order, a before z, because
// Query is a QMap. The plus in "1+1" is sent as %2B, since a bare one can be read as a space.
void APIClientTests::sendsTheExactRequest() {
    LoopbackServer server;
    server.reply({200, {}, R"({"ok":true})"});
    APIClient client;
    const auto reply = awaitTask(client.request<JSONValue>(
        ServerAddress(server.address() + "/base/"),
        {"_matrix", "client", "v3", "rooms", "!r:h", "send", "$e/1"}, "secret", "PUT",
        Query{{"z", "1+1"}, {"a", "x y"}}, JSONObject{{"body", "你好"}, {"n", 50.0}}));
    QCOMPARE(reply, JSONValue::decode(R"({"ok":true})"));
    QCOMPARE(server.requests().size(), 1);
    const RecordedRequest& request = server.requests().first();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.target,
             QByteArray("/base/_matrix/client/v3/rooms/%21r%3Ah/send/%24e%2F1?a=x%20y&z=1%2B1"));
    QCOMPARE(request.header("Accept"), std::optional<QByteArray>("application/json"));
    QCOMPARE(request.header("Authorization"), std::optional<QByteArray>("Bearer secret"));
    QCOMPARE(request.header("Content-Type"), std::optional<QByteArray>("application/json"));
    QVERIFY(!request.header("Cache-Control"));
    QCOMPARE(JSONValue::decode(request.body), JSONValue::decode(R"({"body":"你好","n":50})"));
    // The number 50.0 must be written as 50, not 50.0. Decoding would hide that difference, so the
    // raw bytes are searched, with either ending because the member order is left open.
    QVERIFY(request.body.contains("\"n\":50}") || request.body.contains("\"n\":50,"));
}

// The mode adds one request header. A GET without a body must not announce a Content-Type either.
void APIClientTests::noStoreModeAsksForNoCaching() {
    LoopbackServer server;
    server.reply({200, {}, "{}"});
    APIClient client;
    awaitTask(get(client, server, {"squads.json"}, true));
    const RecordedRequest& request = server.requests().first();
    QCOMPARE(request.header("Cache-Control"), std::optional<QByteArray>("no-store"));
    QVERIFY(!request.header("Content-Type"));
    QVERIFY(request.body.isEmpty());
}

// The same client makes both calls: a cookie set by the first reply would show up in the second
// request if the client kept a jar.
void APIClientTests::storesNoCookies() {
    LoopbackServer server;
    server.reply({200, {{"Set-Cookie", "ov_dash_sess=abc; Path=/"}}, "{}"});
    APIClient client;
    awaitTask(get(client, server, {"api", "v1", "me"}));
    awaitTask(get(client, server, {"api", "v1", "me"}));
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(!server.requests().at(1).header("Cookie"));
}

// The first path segment decides the rules. Under "_matrix" a 429, or another refusal with
// M_LIMIT_EXCEEDED, becomes a RateLimit; under "api" it stays a plain HTTP error. The text is the
// first string found among error and message, and a phrase for the status when the body is no JSON
// object.
void APIClientTests::mapsRefusedReplies_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("status");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    const int rate = Outcome::RateLimited, http = Outcome::HTTP;
    QTest::newRow("homeserver 429 with retry_after_ms")
        << "_matrix" << 429 << Headers{}
        << QByteArray(R"({"errcode":"M_LIMIT_EXCEEDED","retry_after_ms":2500})") << rate << 3
        << "请求过于频繁，请在 3 秒后重试。";
    QTest::newRow("homeserver 429 without body, Retry-After")
        << "_matrix" << 429 << Headers{{"Retry-After", "7"}} << QByteArray() << rate << 7
        << "请求过于频繁，请在 7 秒后重试。";
    // The errcode alone is enough here, despite status 400. With neither a body value nor a header
    // to go by, the wait falls back to 30 seconds.
    QTest::newRow("homeserver 400 M_LIMIT_EXCEEDED")
        << "_matrix" << 400 << Headers{} << QByteArray(R"({"errcode":"M_LIMIT_EXCEEDED"})") << rate
        << 30 << "请求过于频繁，请在 30 秒后重试。";
    QTest::newRow("controller 429 is plain")
        << "api" << 429 << Headers{}
        << QByteArray(R"({"errcode":"M_LIMIT_EXCEEDED","error":"slow"})") << http << 429 << "slow";
    QTest::newRow("error member") << "_matrix" << 403 << Headers{}
                                  << QByteArray(R"({"errcode":"M_FORBIDDEN","error":"no"})") << http
                                  << 403 << "no";
    // A number is not usable as text, so error is passed over and message is taken.
    QTest::newRow("message when error is a number")
        << "api" << 500 << Headers{} << QByteArray(R"({"error":5,"message":"boom"})") << http << 500
        << "boom";
    // An empty string is still a string: it wins over message and leaves the text empty.
    QTest::newRow("empty error string")
        << "api" << 400 << Headers{} << QByteArray(R"({"error":"","message":"m"})") << http << 400
        << "";
    QTest::newRow("html page gives the reason phrase")
        << "api" << 502 << Headers{{"Content-Type", "text/html"}} << QByteArray("<html>x</html>")
        << http << 502 << "网关错误";
    QTest::newRow("array body gives the reason phrase")
        << "_matrix" << 404 << Headers{} << QByteArray(R"(["error"])") << http << 404 << "未找到";
    QTest::newRow("homeserver without object")
        << "_matrix" << 500 << Headers{} << QByteArray() << http << 500 << "服务器内部错误";
}

void APIClientTests::mapsRefusedReplies() {
    QFETCH(QString, first);
    QFETCH(int, status);
    QFETCH(Headers, headers);
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    QFETCH(int, number);
    QFETCH(QString, text);
    LoopbackServer server;
    server.reply({status, headers, body});
    APIClient client;
    const Outcome outcome = outcomeOf(get(client, server, {first, "x"}));
    QCOMPARE(int(outcome.kind), kind);
    QCOMPARE(outcome.number, number);
    QCOMPARE(outcome.text, text);
}

// Takes the reply of the first row above through request instead of perform. 2500 ms round up to 3
// seconds, and the wait text ends up inside the general wording for a failed request.
void APIClientTests::requestTurnsRateLimitsIntoHTTP429() {
    LoopbackServer server;
    server.reply({429, {}, R"({"errcode":"M_LIMIT_EXCEEDED","retry_after_ms":2500})"});
    APIClient client;
    try {
        awaitTask(client.request<JSONValue>(ServerAddress(server.address()),
                                            {"_matrix", "client", "v3", "sync"}, "t", "GET"));
        QFAIL("a rate limit must fail");
    } catch (const APIError& error) {
        QCOMPARE(error.status(), 429);
        QCOMPARE(error.description(), QString("请求失败（429）：请求过于频繁，请在 3 秒后重试。"));
    }
}

// A followed redirect would end in success with two requests recorded. Instead the 302 itself is
// the result, so the token in the request is not carried on to the address the server named.
void APIClientTests::doesNotFollowRedirects() {
    LoopbackServer server;
    server.setHandler([&server](const RecordedRequest& request) {
        if (request.path() == "/elsewhere")
            return CannedReply{200, {}, "{}"};
        return CannedReply{302, {{"Location", (server.address() + "/elsewhere").toUtf8()}}, "{}"};
    });
    APIClient client;
    const Outcome outcome = outcomeOf(get(client, server, {"api", "v1", "me"}));
    QCOMPARE(int(outcome.kind), int(Outcome::HTTP));
    QCOMPARE(outcome.number, 302);
    QCOMPARE(server.requests().size(), 1);
}

// The cap is 32768 bytes and includes that value. It is applied before the status is looked at: an
// oversized 500 counts as invalid, while a small one is an HTTP error. In this mode a homeserver
// 429 is no RateLimit, even under "_matrix".
void APIClientTests::noStoreModeCapsTheBody_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("kind");
    QTest::newRow("32768 bytes decode") << 200 << 32768 << int(Outcome::Success);
    QTest::newRow("32769 bytes are refused") << 200 << 32769 << int(Outcome::Invalid);
    QTest::newRow("32769 bytes of a 500 are refused") << 500 << 32769 << int(Outcome::Invalid);
    QTest::newRow("a small 500 is an HTTP error") << 500 << 100 << int(Outcome::HTTP);
    QTest::newRow("rate limits are plain errors here") << 429 << 100 << int(Outcome::HTTP);
}

// Two quotes and size minus 2 letters give exactly the size asked for, so 32768 means 32766
// letters.
void APIClientTests::noStoreModeCapsTheBody() {
    QFETCH(int, status);
    QFETCH(int, size);
    QFETCH(int, kind);
    // A JSON string padded to the size: the body stays valid JSON whatever its length.
    QByteArray body = "\"" + QByteArray(size - 2, 'a') + "\"";
    LoopbackServer server;
    server.reply({status, {}, body});
    APIClient client;
    const Outcome outcome = outcomeOf(get(client, server, {"_matrix", "x"}, true));
    QCOMPARE(int(outcome.kind), kind);
    // The body is a JSON string, not an object, so there is no error member and the text comes
    // from the status.
    if (kind == Outcome::HTTP)
        QCOMPARE(outcome.text, standardReasonPhrase(status));
}

// The body arrives whole but is not JSON, so this must count as a decoding failure and not as a
// broken connection.
void APIClientTests::undecodableSuccessFailsWithTheDecoderError() {
    LoopbackServer server;
    server.reply({200, {}, "not json"});
    APIClient client;
    QCOMPARE(int(outcomeOf(get(client, server, {"api"})).kind), int(Outcome::Decoding));
}

// The server takes the request but holds its answer. The result has to be TimeoutError, so that
// callers can tell it from a cancellation, which ends a reply in a similar way.
void APIClientTests::timesOutASilentServer() {
    LoopbackServer server;
    server.reply({200, {}, {}, true});
    APIClient client;
    const Outcome outcome = outcomeOf(get(client, server, {"api"}, false, 0.2));
    QCOMPARE(int(outcome.kind), int(Outcome::Transport));
    QCOMPARE(outcome.number, int(QNetworkReply::TimeoutError));
}

// Covers both moments of a stop. Waiting for the recorded request makes sure that the first call
// is already out; without that wait the stop could come before sending and test only the second
// case.
void APIClientTests::cancellationAbortsTheReply() {
    LoopbackServer server;
    server.reply({200, {}, {}, true});
    APIClient client;
    std::stop_source stop;
    auto request = get(client, server, {"api"}, false, {}, stop.get_token());
    QTRY_COMPARE(server.requests().size(), 1);
    stop.request_stop();
    const Outcome outcome = outcomeOf(std::move(request));
    QCOMPARE(int(outcome.kind), int(Outcome::Transport));
    QCOMPARE(outcome.number, int(QNetworkReply::OperationCanceledError));
    // A call whose token is already stopped sends nothing.
    const Outcome early = outcomeOf(get(client, server, {"api"}, false, {}, stop.get_token()));
    QCOMPARE(early.number, int(QNetworkReply::OperationCanceledError));
    QCOMPARE(server.requests().size(), 1);
}

// The stop token outlives the client here. Whatever the call registered on the token must be gone
// or harmless by the time the stop comes, because the reply it would abort was destroyed with the
// client.
void APIClientTests::stoppingAfterTheClientWentIsHarmless() {
    LoopbackServer server;
    server.reply({200, {}, {}, true});
    std::stop_source stop;
    {
        auto client = std::make_unique<APIClient>();
        auto pending = get(*client, server, {"api"}, false, {}, stop.get_token());
        QTRY_COMPARE(server.requests().size(), 1);
        // The client's end takes the unanswered reply with it; the call never returns.
        client.reset();
    }
    // Stopping must not touch the deleted reply; the next client goes on as usual.
    stop.request_stop();
    // Replaces the silent reply, which would otherwise hold the next client's request too.
    server.reply({200, {}, "{}"});
    APIClient next;
    awaitTask(get(next, server, {"api"}));
    QCOMPARE(server.requests().size(), 2);
}

void APIClientTests::refusedConnectionIsATransportError() {
    quint16 port;
    {
        // Opening a server yields a port that was free, and leaving this scope closes it again, so
        // nothing should be listening when the client connects.
        LoopbackServer closed;
        port = closed.port();
    }
    APIClient client;
    const Outcome outcome = outcomeOf(client.perform<JSONValue>(
        ServerAddress(QStringLiteral("http://127.0.0.1:%1").arg(port)), {"api"}, std::nullopt,
        "GET", {}, std::nullopt, std::nullopt, false));
    QCOMPARE(int(outcome.kind), int(Outcome::Transport));
    QCOMPARE(outcome.number, int(QNetworkReply::ConnectionRefusedError));
}

// The milliseconds from the body come first, as a number or a numeric string; if they are missing,
// not positive or of another type, the header's seconds are used, and failing that 30. A date in
// the header is not read. The result is rounded up to whole seconds and held to 300 at most:
// "1500" gives 2, 0.2 gives 1, and 900000 ms would be 900 but gives 300.
void APIClientTests::rateLimitWait_data() {
    QTest::addColumn<QByteArray>("milliseconds"); // JSON, or empty for none
    QTest::addColumn<QString>("header");          // or "-" for none
    QTest::addColumn<int>("seconds");
    QTest::newRow("2500 ms") << QByteArray("2500") << "-" << 3;
    QTest::newRow("zero ms falls to the header") << QByteArray("0") << "5" << 5;
    QTest::newRow("numeric string") << QByteArray(R"("1500")") << "-" << 2;
    QTest::newRow("non-numeric string and date header")
        << QByteArray(R"("soon")") << "Wed, 21 Oct 2026 07:28:00 GMT" << 30;
    QTest::newRow("nothing") << QByteArray() << "-" << 30;
    QTest::newRow("capped at 300") << QByteArray("900000") << "-" << 300;
    QTest::newRow("fractional header rounds up") << QByteArray() << "0.2" << 1;
    QTest::newRow("negative ignored") << QByteArray("-5000") << "-1" << 30;
    QTest::newRow("boolean ignored") << QByteArray("true") << "4" << 4;
}

void APIClientTests::rateLimitWait() {
    QFETCH(QByteArray, milliseconds);
    QFETCH(QString, header);
    QFETCH(int, seconds);
    // Empty bytes stand for a missing member, since they are not a JSON value that could be
    // decoded.
    const std::optional<JSONValue> value =
        milliseconds.isEmpty() ? std::nullopt : std::optional(JSONValue::decode(milliseconds));
    const std::optional<QString> headerValue = header == "-" ? std::nullopt : std::optional(header);
    QCOMPARE(APIClient::RateLimit(value, headerValue).seconds, seconds);
}

// For 401 and 413 the server's text is dropped in favour of a fixed sentence. The other rows
// append it, so an empty text leaves the message ending at its colon, as the 500 row shows.
void APIClientTests::errorTexts_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unauthorized");
    QTest::newRow("401") << 401 << "M_UNKNOWN_TOKEN"
                         << "登录已失效，请退出后重新登录。" << true;
    QTest::newRow("403") << 403 << "禁止"
                         << "当前账号没有访问权限：禁止" << false;
    QTest::newRow("404") << 404 << "未找到"
                         << "服务未提供此接口，请确认地址和 OV 版本。未找到" << false;
    QTest::newRow("413") << 413 << "big"
                         << "文件超过服务器允许的大小，请选择较小的文件。" << false;
    QTest::newRow("302") << 302 << "已临时移动"
                         << "请求失败（302）：已临时移动" << false;
    QTest::newRow("500") << 500 << ""
                         << "请求失败（500）：" << false;
}

// Only the 401 row counts as unauthorized. An invalid response has no such status and must not
// look like an expired login.
void APIClientTests::errorTexts() {
    QFETCH(int, status);
    QFETCH(QString, server);
    QFETCH(QString, text);
    QFETCH(bool, unauthorized);
    const APIError error = APIError::http(status, server);
    QCOMPARE(error.description(), text);
    QCOMPARE(error.isUnauthorized(), unauthorized);
    QVERIFY(!APIError::invalidResponse().isUnauthorized());
    QCOMPARE(APIError::invalidResponse().description(), QString("服务返回了无法识别的响应。"));
}

// The percentage is cut, not rounded: 999 of 1000 is 99, so 100 is not shown early. Sending more
// than expected is held at 100, and a total of zero or less gives no percentage, which also avoids
// dividing by zero.
void APIClientTests::uploadPercentages_data() {
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<int>("percent"); // -1 for none
    QTest::newRow("half") << qint64(512) << qint64(1024) << 50;
    QTest::newRow("integer part") << qint64(999) << qint64(1000) << 99;
    QTest::newRow("more than expected") << qint64(2000) << qint64(1024) << 100;
    QTest::newRow("unknown total") << qint64(10) << qint64(-1) << -1;
    QTest::newRow("zero total") << qint64(0) << qint64(0) << -1;
}

void APIClientTests::uploadPercentages() {
    QFETCH(qint64, sent);
    QFETCH(qint64, expected);
    QFETCH(int, percent);
    QCOMPARE(NoRedirect::percent(sent, expected).value_or(-1), percent);
}

// Uses send directly, below the JSON layer. How many reports arrive depends on the network code,
// so the test asks only for at least one, no step backwards and 100 at the end.
void APIClientTests::reportsUploadProgress() {
    LoopbackServer server;
    server.reply({200, {}, "{}"});
    APIClient client;
    QList<int> reported;
    TransferOptions options;
    // The callback writes to a local list by reference, which is fine because awaitTask finishes
    // the call before the list goes out of scope.
    options.progress = [&reported](int percent) { reported.append(percent); };
    const QByteArray body(256 * 1024, 'x');
    QNetworkRequest request(
        ServerAddress(server.address()).url({"_matrix", "media", "v3", "upload"}));
    const HTTPReply reply = awaitTask(client.send(request, "POST", body, options));
    QCOMPARE(reply.status, 200);
    QVERIFY(!reported.isEmpty());
    QCOMPARE(reported.last(), 100);
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    QCOMPARE(server.requests().first().body.size(), body.size());
}

// With a sink set, the bytes go there and reply.body stays empty, so a large body is not held
// twice. The sink is passed as a plain pointer, so it has to be open beforehand and live until the
// call ends.
void APIClientTests::streamsTheBodyIntoASink() {
    const QByteArray body(3 * 1024 * 1024, 'z');
    LoopbackServer server;
    server.reply({200, {{"Content-Type", "application/octet-stream"}}, body});
    APIClient client;
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    TransferOptions options;
    options.sink = &sink;
    const HTTPReply reply = awaitTask(client.send(
        QNetworkRequest(ServerAddress(server.address()).url({"file"})), "GET", {}, options));
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.body.isEmpty());
    QCOMPARE(sink.data().size(), body.size());
    QVERIFY(sink.data() == body);
}

// Lets Qt Test store a Call in a data column and fetch it back. The macro has to stand outside any
// namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(Call)

void APIClientTests::cutShortRepliesAreTransportFailures_data() {
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("declared");
    // The 17 bytes sent are a complete document, so decoding alone would accept them. Only the
    // declared length of 1000 shows that the rest is missing.
    QTest::newRow("JSON cut at a value boundary")
        << Call::JSON << QByteArray(R"({"items":[1,2,3]})") << qint64(1000);
    QTest::newRow("bytes") << Call::Bytes << QByteArray(5000, 'b') << qint64(10000);
    QTest::newRow("a download") << Call::Download << QByteArray(5000, 'd') << qint64(10000);
}

void APIClientTests::cutShortRepliesAreTransportFailures() {
    QFETCH(Call, call);
    QFETCH(QByteArray, body);
    QFETCH(qint64, declared);
    // Clears what earlier tests left, so that previewFiles below speaks only about this call.
    QDir(FileDownload::previewDirectory()).removeRecursively();
    LoopbackServer server;
    CannedReply reply{200, {}, body};
    reply.declaredLength = declared;
    server.reply(reply);
    APIClient client;
    const Outcome outcome = outcomeOfCall(client, server, call);
    QCOMPARE(int(outcome.kind), int(Outcome::Transport));
    QCOMPARE(outcome.number, int(QNetworkReply::RemoteHostClosedError));
    QCOMPARE(outcome.text, QString("网络连接已中断。"));
    // A download that breaks off must take its partial file with it; the calls that stay in memory
    // leave the folder empty anyway.
    QCOMPARE(previewFiles(), QStringList());
    // The whole reply is still a success.
    reply.declaredLength.reset();
    // Without a false length the very same body is accepted, which shows that the mismatch caused
    // the failure and not the content.
    server.reply(reply);
    QCOMPARE(int(outcomeOfCall(client, server, call).kind), int(Outcome::Success));
}

// With no length declared, the end of the connection looks the same for a full reply and a cut
// one. The document itself has to decide: if it has not closed by then, the connection counts as
// lost.
void APIClientTests::repliesWithoutALengthMustEndTheirDocument_data() {
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const int transport = Outcome::Transport;
    const QString lost = "网络连接已中断。";
    QTest::newRow("cut inside an array")
        << Call::JSON << QByteArray(R"({"items":[1,2)") << transport << lost;
    QTest::newRow("cut inside a text")
        << Call::LargeJSON << QByteArray(R"({"name":"报)") << transport << lost;
    // The backslash keeps the second quote from closing the text, so the brace after it is still
    // part of the text. A check that ignored escapes would take this document for finished.
    QTest::newRow("cut after an escaped quote")
        << Call::JSON << QByteArray(R"({"name":"a\"})") << transport << lost;
    // The array is closed but the outer object is not, so the last byte being a bracket proves
    // nothing.
    QTest::newRow("cut at a value boundary")
        << Call::JSON << QByteArray(R"({"items":[1,2,3])") << transport << lost;
    QTest::newRow("cut before the document") << Call::JSON << QByteArray(" ") << transport << lost;
    QTest::newRow("whole") << Call::JSON << QByteArray(R"({"items":[1,2,3]})")
                           << int(Outcome::Success) << QString();
    // The brackets balance, so nothing was cut off; the doubled comma is the server's mistake and
    // is reported as a decoding error.
    QTest::newRow("whole but malformed")
        << Call::JSON << QByteArray(R"({"items":[1,,2]})") << int(Outcome::Decoding)
        << "数据不是有效的 JSON（结构不完整或有误）。";
}

void APIClientTests::repliesWithoutALengthMustEndTheirDocument() {
    QFETCH(Call, call);
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    QFETCH(QString, text);
    LoopbackServer server;
    CannedReply reply{200, {}, body};
    reply.undeclaredLength = true;
    server.reply(reply);
    APIClient client;
    const Outcome outcome = outcomeOfCall(client, server, call);
    QCOMPARE(int(outcome.kind), kind);
    QCOMPARE(outcome.text, text);
}

// Each kind of call has its own cap. The 2 MiB body is the telling one: too large for plain JSON,
// yet accepted by the large mode that sync and history use.
void APIClientTests::repliesStopAtTheirCap_data() {
    QTest::addColumn<Call>("call");
    QTest::addColumn<bool>("endless");
    QTest::addColumn<qint64>("size"); // of a finite body
    QTest::addColumn<int>("kind");
    const qint64 mib = 1 << 20;
    const int tooLarge = Outcome::TooLarge, success = Outcome::Success;
    QTest::newRow("JSON without end") << Call::JSON << true << qint64(0) << tooLarge;
    QTest::newRow("JSON past its cap") << Call::JSON << false << 2 * mib << tooLarge;
    // The test adds two quotes, so this body is exactly 1 MiB and shows that the cap itself is
    // still allowed.
    QTest::newRow("JSON within its cap") << Call::JSON << false << mib - 2 << success;
    QTest::newRow("sync and history without end")
        << Call::LargeJSON << true << qint64(0) << tooLarge;
    QTest::newRow("sync and history take more") << Call::LargeJSON << false << 2 * mib << success;
    QTest::newRow("bytes without end") << Call::Bytes << true << qint64(0) << tooLarge;
    QTest::newRow("bytes past their cap") << Call::Bytes << false << 5 * mib << tooLarge;
    QTest::newRow("a download without end") << Call::Download << true << qint64(0) << tooLarge;
    QTest::newRow("a download within its cap") << Call::Download << false << 7 * mib << success;
}

void APIClientTests::repliesStopAtTheirCap() {
    QFETCH(Call, call);
    QFETCH(bool, endless);
    QFETCH(qint64, size);
    QFETCH(int, kind);
    QDir(FileDownload::previewDirectory()).removeRecursively();
    const qint64 mib = 1 << 20;
    LoopbackServer server;
    CannedReply reply{200, {}, "\"" + QByteArray(size, 'j') + "\""};
    // Spaces are legal before a JSON value, so no syntax error can end the endless reply early;
    // only the cap can. The 64 KiB block is what the server keeps repeating.
    if (endless) {
        reply.body = QByteArray(64 * 1024, ' ');
        reply.endless = true;
    }
    server.reply(reply);
    APIClient client;
    // Caps of a few MiB keep the finite bodies small and make an endless one stop quickly. They
    // have to be set before the call starts.
    client.setLimits({mib, 4 * mib, 3 * mib, 8 * mib});
    const Outcome outcome = outcomeOfCall(client, server, call);
    QCOMPARE(int(outcome.kind), kind);
    if (kind == Outcome::TooLarge)
        QCOMPARE(outcome.text, QString("服务返回的数据超过了允许的大小，已停止接收。"));
    // Stopping at the cap must also remove what was already written to the preview folder.
    if (call == Call::Download && kind == Outcome::TooLarge)
        QCOMPARE(previewFiles(), QStringList());
    // An endless body stops soon after the largest cap: the client reads only as fast as it
    // counts, so the server can push little more than the socket buffers hold.
    if (endless)
        QVERIFY2(server.streamedBytes() < 8 * mib + 32 * mib,
                 qPrintable(QString::number(server.streamedBytes() >> 20) + " MiB sent"));
}

// The cap is read when a client is constructed: configured keeps 3 MiB, or 3145728 bytes, although
// the setting changes afterwards. A value that is not a number falls back to the default, and the
// cap for plain JSON is not touched by this setting.
void APIClientTests::largeCapComesFromTheSetting() {
    // This process's settings live in a folder of its own, never the user's.
    const QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings settings(QStringLiteral("Orvanta"), QStringLiteral("OrvantaMobile"));
    settings.setValue("network/largeReplyMiB", 3);
    // Writes the value out before the client is built, so that the client's own reading of the
    // settings finds it.
    settings.sync();
    const APIClient configured;
    settings.setValue("network/largeReplyMiB", "many");
    settings.sync();
    const APIClient unreadable;
    QCOMPARE(configured.limits().large, qint64(3) << 20);
    QCOMPARE(unreadable.limits().large, APIClient::Limits().large);
    QCOMPARE(configured.limits().json, APIClient::Limits().json);
}

// Each network error code has a fixed text of ours, and codes without one share the last row's
// general sentence.
void APIClientTests::transportTextsAreOurOwn_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("time-out") << int(QNetworkReply::TimeoutError) << "服务响应超时。";
    QTest::newRow("cancelled") << int(QNetworkReply::OperationCanceledError) << "操作已取消。";
    QTest::newRow("lost") << int(QNetworkReply::RemoteHostClosedError) << "网络连接已中断。";
    QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError)
                             << "暂时无法连接服务器，请检查服务地址和网络。";
    QTest::newRow("TLS") << int(QNetworkReply::SslHandshakeFailedError)
                         << "无法与服务器建立安全连接，请检查证书。";
    QTest::newRow("protocol") << int(QNetworkReply::ProtocolFailure)
                              << "服务返回的数据不完整或无法识别。";
    QTest::newRow("anything else")
        << int(QNetworkReply::UnknownNetworkError) << "网络请求失败，请稍后重试。";
}

// The message given to the constructor must not reach the user: it stays available through
// detail(), while description() and what() carry the text chosen by code.
void APIClientTests::transportTextsAreOurOwn() {
    QFETCH(int, code);
    QFETCH(QString, text);
    const TransportError error(QNetworkReply::NetworkError(code), "The request timed out.");
    QCOMPARE(error.description(), text);
    QCOMPARE(QString::fromUtf8(error.what()), text);
    QCOMPARE(error.detail(), QString("The request timed out."));
    // Only the time-out row goes on, to show that an error from a real call gets the same text as
    // one built by hand.
    if (code != int(QNetworkReply::TimeoutError))
        return;
    // As a silent server makes it.
    LoopbackServer server;
    server.reply({200, {}, {}, true});
    APIClient client;
    QCOMPARE(outcomeOf(get(client, server, {"api"}, false, 0.2)).text, text);
}

// Supplies main with a QCoreApplication, whose event loop the network calls need, and without any
// GUI.
QTEST_GUILESS_MAIN(APIClientTests)
