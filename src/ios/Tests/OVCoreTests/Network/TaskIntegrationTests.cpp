#include "TaskIntegrationTests.h"

#include "LoopbackServer.h"
#include "Network/APIClient.h"
#include "Network/SquadCatalogFetch.h"
#include "Tasks/SquadCatalog.h"
#include "Tasks/TaskEvent.h"
#include "Tasks/TaskSnapshot.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QNetworkReply>
#include <QSettings>
#include <QTest>

namespace {

AccountSession signIn(APIClient& client, const TestDeployment& deployment, QString user) {
    const ServerAddress address(deployment.address());
    const JSONObject login{{"type", "m.login.password"},
                           {"identifier", JSONObject{{"type", "m.id.user"}, {"user", user}}},
                           {"password", user + "-demo"}};
    const auto reply = awaitTask(client.request<LoginResponse>(
        address, {"_matrix", "client", "v3", "login"}, std::nullopt, "POST", {}, login));
    return AccountSession(address, address, reply.accessToken, reply.userID);
}

BoardTask boardTask(APIClient& client, const AccountSession& session, const QString& id) {
    const TaskIndex index = awaitTask(client.tasks(session));
    for (const BoardTask& task : mergeTaskRecords(index.tasks.value(), {})) {
        if (task.taskID == id)
            return task;
    }
    qFatal("the demo has no task %s", qPrintable(id));
}

template <class T> int httpStatus(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
    } catch (const APIError& error) {
        return error.kind() == APIError::Kind::Http ? error.status() : -1;
    }
    return 0;
}

} // namespace

void TaskIntegrationTests::initTestCase() {
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

void TaskIntegrationTests::readsSnapshotsAndMetadata() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment, "zhangwei");
    const BoardTask task = boardTask(client, session, "T-100");
    QCOMPARE(task.id, QString("dev/P-1/T-100"));
    QCOMPARE(task.roomID, std::optional<QString>("!task-login:orvanta.local"));

    const auto snapshot = awaitTask(client.detail<TaskSnapshot>(session, task));
    QVERIFY(snapshot.task.matches(task));
    QList<QStringList> rows;
    for (const auto& layer : TaskNode::layers(snapshot.task.nodes.value())) {
        QStringList ids;
        for (const TaskNode& node : layer)
            ids.append(node.id);
        rows.append(ids);
    }
    QCOMPARE(rows, (QList<QStringList>{{"T-101"}, {"T-102", "T-103", "T-104"}, {"T-105"}}));

    const JSONObject root = awaitTask(client.taskMetadata(session, task));
    const JSONObject node = awaitTask(client.taskMetadata(session, task, QString("T-102")));
    QStringList labels;
    for (const TaskEvent& event : TaskEvent::timeline(root, {{"T-102", node}}))
        labels.append(event.label);
    QCOMPARE(labels, (QStringList{"汇报进度", "任务创建"}));

    BoardTask foreign = task;
    foreign.projectID = "P-2";
    try {
        awaitTask(client.taskMetadata(session, foreign));
        QFAIL("metadata of another project must be refused");
    } catch (const APIError& error) {
        QCOMPARE(error.kind(), APIError::Kind::InvalidResponse);
    }
    BoardTask teamless = task;
    teamless.teamID = std::nullopt; // the deployment finds team things only with their team
    QCOMPARE(httpStatus(client.taskMetadata(session, teamless)), 404);
}

void TaskIntegrationTests::readsNodeOutputsAndFiles() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment, "zhangwei");
    const BoardTask task = boardTask(client, session, "T-100");
    const auto files = awaitTask(client.nodeOutputs(session, task, "T-102", false));
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().name, QString("登录页截图.png"));
    const QByteArray png = awaitTask(client.data(session, files.first()));
    QVERIFY(png.startsWith("\x89PNG"));

    // The main task's own folder holds only its own files; its node's screenshot is delivered
    // through the main task's snapshot.
    const auto own = awaitTask(client.nodeOutputs(session, task, "T-100", false));
    QCOMPARE(own.size(), 1);
    QCOMPARE(own.first().name, QString("总体方案.md"));
    // A node the controller keeps no folder for.
    QVERIFY(awaitTask(client.nodeOutputs(session, task, "T-109", true)).isEmpty());
    QCOMPARE(httpStatus(client.nodeOutputs(session, task, "T-109", false)), 404);

    const auto snapshot = awaitTask(client.detail<TaskSnapshot>(session, task));
    const auto outputs = task.outputFiles(snapshot.task.artifacts.value(), std::nullopt);
    QCOMPARE(awaitTask(client.data(session, outputs.first())),
             QByteArray("# 总体方案\n手机号登录。"));
    WorkspaceFile unsafe = outputs.first();
    std::get<WorkspaceFile::Artifact>(unsafe.source).task = "..";
    try {
        awaitTask(client.data(session, unsafe));
        QFAIL("a \"..\" component must not reach the server");
    } catch (const APIError& error) {
        QCOMPARE(error.kind(), APIError::Kind::InvalidAddress);
    }
}

void TaskIntegrationTests::archivesTaskRooms() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment, "zhangwei");
    const QString room = "!task-login:orvanta.local";
    QVERIFY(awaitTask(client.archiveStatus(session, room)).permits(RoomAction::Archive));
    try {
        awaitTask(client.changeArchive(session, room, RoomAction::Delete));
        QFAIL("deleting an open room must be refused");
    } catch (const APIError& error) {
        QCOMPARE(error.status(), 403);
        QCOMPARE(error.serverText(), QString("权限或归档状态已改变，请刷新。"));
    }
    awaitTask(client.changeArchive(session, room, RoomAction::Archive));
    const RoomArchiveStatus archived = awaitTask(client.archiveStatus(session, room));
    QVERIFY(archived.archived && archived.permits(RoomAction::Unarchive));
    QStringList rooms;
    for (const auto& entry : awaitTask(client.archived(session)))
        rooms.append(entry.room_id);
    QVERIFY(rooms.contains(room));
    const MessagePage page = awaitTask(client.archivedHistory(session, room));
    QVERIFY(page.chunk && !page.chunk->isEmpty());
}

void TaskIntegrationTests::cancelsTasks() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment, "zhangwei");
    const BoardTask task = boardTask(client, session, "T-100");
    try {
        awaitTask(client.cancel(session, task, true, " \n "));
        QFAIL("a blank reason must be refused");
    } catch (const APIError& error) {
        QCOMPARE(error.kind(), APIError::Kind::InvalidResponse);
    }
    const JSONObject reply = awaitTask(client.cancel(session, task, true, "  需求变更 \n"));
    // The execution T-102 is still running, so the cancel is still spreading.
    QCOMPARE(reply.value("projection").string(), std::optional<QString>("pending"));
    const BoardTask after = boardTask(client, session, "T-100");
    QCOMPARE(after.stage(), TaskStage(TaskStage::Cancelled));
    const JSONObject metadata = awaitTask(client.taskMetadata(session, after));
    QCOMPARE(metadata.value("cancel_reason").string(), std::optional<QString>("需求变更"));
    try {
        awaitTask(client.cancel(session, after, true, "再次"));
        QFAIL("a cancelled task cannot be cancelled again");
    } catch (const APIError& error) {
        QCOMPARE(error.kind(), APIError::Kind::InvalidResponse);
    }
}

void TaskIntegrationTests::loadsTheSquadCatalogue() {
    TestDeployment deployment;
    QSettings("Orvanta", "OrvantaMobile")
        .setValue(SquadCatalog::settingsKey(), deployment.address() + "/skills");
    QCOMPARE(SquadCatalog::baseAddress(), deployment.address() + "/skills/");
    const QList<SquadTemplate> templates = awaitTask(loadSquadCatalog());
    // Both of the demo's templates pass, in the index's order: the development squad with its
    // repository field, then one without.
    QCOMPARE(templates.size(), 2);
    QCOMPARE(templates.first().id, QString("development-squad"));
    QVERIFY(templates.first().development());
    QCOMPARE(templates.first().fields.at(1).id, QString("repository"));
    QVERIFY(!templates.first()
                 .deploymentPrompt("alpha", "orvanta/mobile", "qwen-plus", QUuid::createUuid())
                 .isEmpty());
    QCOMPARE(templates.last().id, QString("debate-squad"));
    QVERIFY(!templates.last().development());
    QVERIFY(!templates.last().deploymentPrompt("alpha", "", "", QUuid::createUuid()).isEmpty());

    QSettings("Orvanta", "OrvantaMobile")
        .setValue(SquadCatalog::settingsKey(), "http://192.0.2.1/skills/");
    QCOMPARE(SquadCatalog::baseAddress(), QString("https://www.orvanta.com/skills/"));
}

void TaskIntegrationTests::keepsFourHistoryFetchesInFlight() {
    LoopbackServer server([](const RecordedRequest&) { return CannedReply{200, {}, {}, true}; });
    APIClient client;
    const AccountSession session(ServerAddress(server.address()), ServerAddress(server.address()),
                                 "tok", "@me:h");
    BoardTask task;
    task.taskID = "T";
    QStringList ids;
    for (int i = 0; i < 10; ++i)
        ids << QString("N%1").arg(i) << QString("N%1").arg(i);
    std::stop_source stop;
    auto history = client.nodeHistory(session, task, ids, {}, stop.get_token());
    QTRY_COMPARE(server.requests().size(), 4);
    // The rest is held back in the client: its four replies are all there are.
    QCOMPARE(client.transport()->findChildren<QNetworkReply*>().size(), 4);
    stop.request_stop();
    QVERIFY(awaitTask(std::move(history)).isEmpty());
    QCOMPARE(server.requests().size(), 4);
}

QTEST_GUILESS_MAIN(TaskIntegrationTests)
