/*
 * Runs the client against a loopback server and checks the request targets, headers, decoded
 * results and failures of its controller reads. A test sets a canned reply or a handler, awaits
 * the call to its end and then looks at the result and at what the server recorded. The tables
 * pair inputs with the exact percent-encoded target, or with the kind of failure expected.
 */
#include "APIClientControllerTests.h"

#include "LoopbackServer.h"
#include "Network/APIClient.h"
#include "TestSupport.h"

#include <QTest>

#include <functional>

namespace {

using Call = std::function<QCoro::Task<>(APIClient&, const AccountSession&)>;

// The two base addresses carry different prefixes, /hs and /ctl/, so a request sent to the wrong
// one shows in its target.
AccountSession sessionFor(const LoopbackServer& server) {
    return AccountSession(ServerAddress(server.address() + "/hs"),
                          ServerAddress(server.address() + "/ctl/"), "tok", "@me:h");
}

// Wraps a member function so that reads with different result types fit one table column; the
// result is dropped, while an exception still reaches the caller. The default stop token can never
// ask for a stop. The member pointer lives in the closure, so the Call must outlive the task it
// starts.
template <class T> Call call(QCoro::Task<T> (APIClient::*read)(AccountSession, std::stop_token)) {
    return [read](APIClient& client, const AccountSession& session) -> QCoro::Task<> {
        co_await (client.*read)(session, {});
    };
}

Project project(const QString& id, std::optional<QString> team) {
    return {id, "T", "running", std::move(team), std::nullopt};
}

BoardTask boardTask(QString project, QString task, std::optional<QString> team) {
    BoardTask result;
    result.projectID = std::move(project);
    result.taskID = std::move(task);
    result.teamID = std::move(team);
    return result;
}

} // namespace

void APIClientControllerTests::readsTheListsWithoutQuery_data() {
    QTest::addColumn<Call>("read");
    QTest::addColumn<QByteArray>("target");
    // The QByteArray is spelled out because a bare literal streamed into a test row is stored as a
    // QString, which would not match the column's type.
    QTest::newRow("me") << call(&APIClient::me) << QByteArray("/ctl/api/v1/me");
    QTest::newRow("managers") << call(&APIClient::managers) << QByteArray("/ctl/api/v1/managers");
    QTest::newRow("workers") << call(&APIClient::workers) << QByteArray("/ctl/api/v1/workers");
    QTest::newRow("teams") << call(&APIClient::teams) << QByteArray("/ctl/api/v1/teams");
    QTest::newRow("tasks") << call(&APIClient::tasks) << QByteArray("/ctl/api/v1/tasks");
    QTest::newRow("projects") << call(&APIClient::projects) << QByteArray("/ctl/api/v1/projects");
}

void APIClientControllerTests::readsTheListsWithoutQuery() {
    QFETCH(Call, read);
    QFETCH(QByteArray, target);
    LoopbackServer server;
    // One object answers all six reads. The five list reads find no list in it and must still
    // succeed.
    server.reply({200, {}, R"({"name":"me","permissionLevel":1})"});
    APIClient client;
    awaitTask(read(client, sessionFor(server)));
    // A failed QCOMPARE leaves the test, so first() below is not reached on an empty list.
    QCOMPARE(server.requests().size(), 1);
    const RecordedRequest& request = server.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, target);
    QCOMPARE(request.header("Authorization"), std::optional<QByteArray>("Bearer tok"));
    QCOMPARE(request.header("Accept"), std::optional<QByteArray>("application/json"));
    QVERIFY(request.body.isEmpty());
}

void APIClientControllerTests::projectReadsCarryTheTeamScope_data() {
    QTest::addColumn<std::optional<QString>>("team");
    QTest::addColumn<QByteArray>("workflow");
    QTest::addColumn<QByteArray>("attention");
    // Encoding works on the UTF-8 bytes: 团 becomes %E5%9B%A2, the space %20 and 队 %E9%98%9F. The
    // slash in the id a/b c becomes %2F, which keeps the id a single path segment.
    QTest::newRow("team") << std::optional<QString>("团 队")
                          << QByteArray("/ctl/api/v1/projects/a%2Fb%20c/workflow?includeTasks="
                                        "true&team=%E5%9B%A2%20%E9%98%9F")
                          << QByteArray("/ctl/api/v1/projects/a%2Fb%20c/attention?team=%E5%9B%A2%"
                                        "20%E9%98%9F");
    // An empty team counts as no team: the query item is left out instead of being sent without a
    // value.
    QTest::newRow("empty team") << std::optional<QString>("")
                                << QByteArray("/ctl/api/v1/projects/a%2Fb%20c/workflow?"
                                              "includeTasks=true")
                                << QByteArray("/ctl/api/v1/projects/a%2Fb%20c/attention");
    QTest::newRow("no team") << std::optional<QString>()
                             << QByteArray("/ctl/api/v1/projects/a%2Fb%20c/workflow?"
                                           "includeTasks=true")
                             << QByteArray("/ctl/api/v1/projects/a%2Fb%20c/attention");
}

void APIClientControllerTests::projectReadsCarryTheTeamScope() {
    QFETCH(std::optional<QString>, team);
    QFETCH(QByteArray, workflow);
    QFETCH(QByteArray, attention);
    LoopbackServer server;
    // The two reads need different bodies, so the path picks the reply. It has to be the path
    // without the query, since the workflow target ends in ?includeTasks=true or a team.
    server.setHandler([](const RecordedRequest& request) {
        if (request.path().endsWith("/workflow"))
            return CannedReply{200, {}, R"({"project_id":"a/b c","title":"T","status":"s"})"};
        return CannedReply{200, {}, R"({"items":[]})"};
    });
    APIClient client;
    const AccountSession session = sessionFor(server);
    const Workflow flow = awaitTask(client.workflow(session, project("a/b c", team)));
    QCOMPARE(flow.project_id, QString("a/b c"));
    QVERIFY(awaitTask(client.attention(session, project("a/b c", team))).items->isEmpty());
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(server.requests().at(0).target, workflow);
    QCOMPARE(server.requests().at(1).target, attention);
}

void APIClientControllerTests::refusesUnusableIdsWithoutSending_data() {
    QTest::addColumn<QString>("id");
    // Such ids would change the path instead of naming something in it: an empty one leaves two
    // slashes together, and by the URL rules the segments . and .. are resolved away.
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
}

void APIClientControllerTests::refusesUnusableIdsWithoutSending() {
    QFETCH(QString, id);
    LoopbackServer server;
    // A reply stands ready so that a request sent by mistake would be answered and recorded; the
    // empty request list at the end is the real proof.
    server.reply({200, {}, "{}"});
    APIClient client;
    const AccountSession session = sessionFor(server);
    QVERIFY_THROWS_EXCEPTION(APIError, awaitTask(client.workflow(session, project(id, {}))));
    QVERIFY_THROWS_EXCEPTION(APIError, awaitTask(client.attention(session, project(id, {}))));
    QVERIFY_THROWS_EXCEPTION(APIError,
                             awaitTask(client.taskTraces(session, boardTask("p", id, {}), true)));
    QVERIFY(server.requests().isEmpty());
}

void APIClientControllerTests::tracePaths_data() {
    QTest::addColumn<BoardTask>("task");
    QTest::addColumn<bool>("main");
    QTest::addColumn<QByteArray>("target");
    // A main task is read directly under tasks even though its project p1 is known, while a node
    // task is read beneath its project. The slash in t/1 is encoded as in any other id.
    QTest::newRow("main task") << boardTask("p1", "t/1", QString("alpha")) << true
                               << QByteArray("/ctl/api/v1/tasks/t%2F1/traces?team=alpha");
    QTest::newRow("node task") << boardTask("p1", "t1", QString("alpha")) << false
                               << QByteArray("/ctl/api/v1/projects/p1/tasks/t1/traces?team=alpha");
    // With no project id there is nothing to nest under, so even a node task takes the short path.
    // Its empty team drops out of the query as well.
    QTest::newRow("no project") << boardTask("", "t1", QString("")) << false
                                << QByteArray("/ctl/api/v1/tasks/t1/traces");
}

void APIClientControllerTests::tracePaths() {
    QFETCH(BoardTask, task);
    QFETCH(bool, main);
    QFETCH(QByteArray, target);
    LoopbackServer server;
    server.reply({200, {}, "{}"});
    APIClient client;
    awaitTask(client.taskTraces(sessionFor(server), task, main));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().target, target);
    QCOMPARE(server.requests().first().header("Authorization"),
             std::optional<QByteArray>("Bearer tok"));
    QCOMPARE(server.requests().first().header("Accept"),
             std::optional<QByteArray>("application/json"));
}

// The reply has an odd shape, an array holding a number and an object whose traces is a string,
// yet it comes back equal to the plainly decoded text. Whoever uses the traces has to check their
// shape.
void APIClientControllerTests::tracesAreReturnedUnchecked() {
    LoopbackServer server;
    server.reply({200, {}, R"([1,{"traces":"not a list"}])"});
    APIClient client;
    const JSONValue traces =
        awaitTask(client.taskTraces(sessionFor(server), boardTask("p", "t", {}), false));
    QCOMPARE(traces, JSONValue::decode(R"([1,{"traces":"not a list"}])"));
}

void APIClientControllerTests::mapsRefusals() {
    LoopbackServer server;
    server.reply({500, {}, R"({"error":"trace store down"})"});
    APIClient client;
    try {
        awaitTask(client.taskTraces(sessionFor(server), boardTask("p", "t", {}), false));
        QFAIL("a 500 must fail");
    } catch (const APIError& error) {
        QCOMPARE(error.status(), 500);
        QCOMPARE(error.serverText(), QString("trace store down"));
    }
    // The same client goes on after the 500, and this second failure must be recognisable as a
    // refused login.
    server.reply({401, {}, R"({"error":"expired"})"});
    try {
        awaitTask(client.teams(sessionFor(server)));
        QFAIL("a 401 must fail");
    } catch (const APIError& error) {
        QVERIFY(error.isUnauthorized());
    }
}

// A 200 that cannot be decoded fails with DecodingError, not with APIError. The first body is no
// JSON at all; the second is valid JSON whose only worker has just a role, and that one entry
// fails the whole list instead of being skipped.
void APIClientControllerTests::undecodableListFailsWithTheDecoderError() {
    LoopbackServer server;
    server.reply({200, {{"Content-Type", "text/html"}}, "<html></html>"});
    APIClient client;
    QVERIFY_THROWS_EXCEPTION(DecodingError, awaitTask(client.projects(sessionFor(server))));
    server.reply({200, {}, R"({"workers":[{"role":"x"}]})"});
    QVERIFY_THROWS_EXCEPTION(DecodingError, awaitTask(client.workers(sessionFor(server))));
}

void APIClientControllerTests::nodeOutputsKeepToTheirNode_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("pending");
    // The names of the files, or the failure's kind and status.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<std::optional<APIError::Kind>>("failure");
    // 0 means that there is no HTTP status to compare.
    QTest::addColumn<int>("failedStatus");
    const std::optional<APIError::Kind> none;
    // The file without a taskId counts as the requested node's own, and the entry of kind input is
    // dropped although its id matches. That leaves a.md and b.png.
    QTest::newRow("own files, inputs left out")
        << 200
        << QByteArray(R"({"taskId":"n","files":[{"taskId":"n","name":"a.md"},{"name":"b.png"},)"
                      R"({"taskId":"n","name":"in.txt","kind":"input"}]})")
        << false << QStringList{"a.md", "b.png"} << none << 0;
    // A missing taskId and a missing files list are both accepted, and the result is an empty
    // list.
    QTest::newRow("no ids, no files")
        << 200 << QByteArray("{}") << false << QStringList() << none << 0;
    // The list names x while n was asked for, so it is refused even though it holds no files.
    QTest::newRow("list of another task")
        << 200 << QByteArray(R"({"taskId":"x","files":[]})") << false << QStringList()
        << std::optional(APIError::Kind::InvalidResponse) << 0;
    // A main task's folder must not carry a node's file: it belongs to that node's own list.
    QTest::newRow("file of another task")
        << 200
        << QByteArray(R"({"taskId":"n","files":[{"taskId":"n","name":"a.md"},)"
                      R"({"taskId":"other","name":"b.png"}]})")
        << false << QStringList() << std::optional(APIError::Kind::InvalidResponse) << 0;
    // For a pending node a 404 is read as no files yet. The next row sends the same reply for a
    // node that is not pending, and there it stays an HTTP error.
    QTest::newRow("missing folder of a pending node")
        << 404 << QByteArray(R"({"error":"没有"})") << true << QStringList() << none << 0;
    QTest::newRow("missing folder of a running node")
        << 404 << QByteArray(R"({"error":"没有"})") << false << QStringList()
        << std::optional(APIError::Kind::Http) << 404;
}

void APIClientControllerTests::nodeOutputsKeepToTheirNode() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, pending);
    QFETCH(QStringList, names);
    QFETCH(std::optional<APIError::Kind>, failure);
    QFETCH(int, failedStatus);
    LoopbackServer server;
    server.reply({status, {}, body});
    APIClient client;
    try {
        // The board task supplies only the team for the query; the path takes the node id n, not
        // the board task's own id t.
        const QList<WorkspaceFile> files = awaitTask(
            client.nodeOutputs(sessionFor(server), boardTask("p", "t", "dev"), "n", pending));
        // Stops a row that expected a failure but got a list.
        QVERIFY(!failure);
        QStringList shown;
        for (const WorkspaceFile& file : files) {
            shown.append(file.name);
            // std::get throws if the source holds another alternative, so this also proves that
            // each file is an artifact. The task must be n even for b.png, whose entry carried no
            // id.
            QCOMPARE(std::get<WorkspaceFile::Artifact>(file.source).task, QString("n"));
        }
        QCOMPARE(shown, names);
    } catch (const APIError& error) {
        // In a row without an expected failure the right side is empty and differs from any kind,
        // so an unexpected error fails the test here.
        QCOMPARE(std::optional(error.kind()), failure);
        if (failedStatus)
            QCOMPARE(error.status(), failedStatus);
    }
    // Holds for the refused rows too, because the reply can be judged only after the request has
    // gone out.
    QCOMPARE(server.requests().first().target, QByteArray("/ctl/api/v1/tasks/n/files?team=dev"));
}

QTEST_GUILESS_MAIN(APIClientControllerTests)
