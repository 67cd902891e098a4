/*
 * Takes an APIClient through whole user flows and compares the outcome with the demo data and with
 * HTTP status codes. The tests build their own deployment and client, and most sign in first and
 * pass the resulting session to the later calls. They wait for a result with awaitTask or read a
 * refusal with httpStatusOf. Team file calls use the session that connectDashboard returns,
 * because signing in alone leaves the dashboard unset. Expected names, counts and texts belong to
 * the demo content, so a change there must be matched here.
 */
#include "ControllerIntegrationTests.h"

#include "MatrixTestSession.h"
#include "Network/APIClient.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTest>

// Sign-in, dashboard, files and controller reads against the real test deployment over loopback.

namespace {

const QString zhangwei = QStringLiteral("@zhangwei:orvanta.local");

// One address serves as homeserver and controller, so the deployment has to answer both APIs
// there. The defaults are the demo account that most tests use.
AccountSession signIn(APIClient& client, const TestDeployment& deployment,
                      const QString& user = "zhangwei", const QString& password = "zhangwei-demo") {
    const ServerAddress address(deployment.address());
    return awaitTask(client.loginHuman(address, address, user, password));
}

//! A session of the same account that carries another Matrix token.
AccountSession withToken(const AccountSession& session, const QString& token) {
    // The new session starts without a dashboard, so no dashboard cookie or token comes along from
    // the old one.
    return AccountSession(session.matrix(), session.controller(), token, session.userID());
}

//! The status with which the homeserver answers a call under `token`: 200 while it is valid.
int tokenStatus(APIClient& client, const AccountSession& session, const QString& token) {
    const int status = httpStatusOf(client.joinedRooms(withToken(session, token)));
    // httpStatusOf gives -1 when there is no HTTP error to report. Mapping it to 200 lets callers
    // compare with plain codes such as 401.
    return status == -1 ? 200 : status;
}

//! What the client's transport sent and got back, in order of completion.
struct Exchange {
    QString path;
    // Stays 0 for a reply without an HTTP status, since toInt() of an invalid QVariant is 0.
    int status = 0;
    QByteArray authorization;
};

//! Records into `exchanges`, which must outlive the client.
void record(APIClient& client, QList<Exchange>& exchanges) {
    // The manager emits finished for each of its replies, so requests that the client sends by
    // itself within one call are seen too, such as the logout after a refused sign-in. Only
    // replies that finish after this connection are recorded, so call it before the first request.
    // With the transport as context object, the connection ends together with it.
    QObject::connect(client.transport(), &QNetworkAccessManager::finished, client.transport(),
                     [&exchanges](QNetworkReply* reply) {
                         const QNetworkRequest& request = reply->request();
                         exchanges.append(
                             {reply->url().path(),
                              reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                              request.rawHeader("Authorization")});
                     });
}

// A file that can't be opened reads as empty. The comparisons below all expect some bytes, so a
// missing copy fails them.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Team devTeam(APIClient& client, const AccountSession& session) {
    const TeamList list = awaitTask(client.teams(session));
    // The list is optional, so an absent and an empty one both end in the same exception instead
    // of an invalid access.
    if (!list.teams || list.teams->isEmpty())
        throw std::runtime_error("the demo has no team");
    return list.teams->first();
}

//! Listed names, folders with a trailing "/", sorted: the listing keeps the server's order.
QStringList names(const QList<TeamFile>& files) {
    QStringList result;
    for (const TeamFile& file : files)
        result.append(file.name() + (file.directory ? "/" : ""));
    // Sorting goes by UTF-16 code unit, so expected lists must be written in that order: 任
    // (U+4EFB), then 团 (U+56E2), then 聊 (U+804A).
    result.sort();
    return result;
}

// The reference points into `files`. With a temporary list as argument, the result must be copied
// within the same statement, as previewCopiesComeAndGo does.
const TeamFile& named(const QList<TeamFile>& files, const QString& name) {
    const auto found = std::find_if(files.cbegin(), files.cend(),
                                    [&name](const TeamFile& file) { return file.name() == name; });
    if (found == files.cend())
        throw std::runtime_error("not listed: " + name.toStdString());
    return *found;
}

} // namespace

void ControllerIntegrationTests::initTestCase() {
    // Switches QStandardPaths to separate test locations, so what is written there stays apart
    // from the user's own data. Qt Test runs this slot once, before the tests.
    QStandardPaths::setTestModeEnabled(true);
}

void ControllerIntegrationTests::signInAndOut() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    QCOMPARE(session.userID(), zhangwei);
    QVERIFY(!session.dashboard());
    QCOMPARE(awaitTask(client.me(session)).name, QString("张伟"));
    awaitTask(client.logout(session));
    // The revoked token must fail on both sides: joinedRooms asks the homeserver, me the
    // controller. As me succeeded with this token above, the second check also shows that the
    // controller doesn't go on accepting a token it has seen.
    QCOMPARE(tokenStatus(client, session, session.accessToken()), 401);
    QCOMPARE(httpStatusOf(client.me(session)), 401);
}

void ControllerIntegrationTests::refusedSignInIsSignedOutAgain() {
    // The demo's agents have Matrix accounts but no controller profile.
    TestDeployment deployment;
    // Declared before the client and so destroyed after it, as record() requires.
    QList<Exchange> exchanges;
    APIClient client;
    record(client, exchanges);
    const ServerAddress address(deployment.address());
    const auto refusal = failureOf<APIClient::ControllerLoginError>(
        client.loginHuman(address, address, "worker-frontend", "frontend-demo"));
    QVERIFY(refusal);
    // The cause is reached by throwing it again, and only an APIError is caught here.
    try {
        refusal->rethrowCause();
    } catch (const APIError& cause) {
        QCOMPARE(cause.status(), 403);
    }
    // The Matrix login succeeds, the controller refuses the profile and the client signs the new
    // token out. The list is read without further waiting, so the logout must have finished by the
    // time the failure arrives.
    QCOMPARE(exchanges.size(), 3);
    QCOMPARE(exchanges.at(0).path, QString("/_matrix/client/v3/login"));
    QCOMPARE(exchanges.at(1).path, QString("/api/v1/me"));
    QCOMPARE(exchanges.at(1).status, 403);
    QCOMPARE(exchanges.at(2).path, QString("/_matrix/client/v3/logout"));
    QCOMPARE(exchanges.at(2).status, 200);
    // Equal headers show that the logout ends the very login which the controller refused.
    QCOMPARE(exchanges.at(2).authorization, exchanges.at(1).authorization);
    // The header is "Bearer " and the token. The scheme with its space takes 7 characters, so
    // "Bearer abc" gives "abc".
    const QString token = QString::fromUtf8(exchanges.at(2).authorization.mid(7));
    // The refused sign-in returned no session, so one is put together by hand to try the token.
    const AccountSession someone(address, address, token, "@worker-frontend:orvanta.local");
    QCOMPARE(tokenStatus(client, someone, token), 401);

    QCOMPARE(httpStatusOf(client.login(address, address, "worker-frontend", "frontend-demo")), 403);
}

void ControllerIntegrationTests::dashboardSignInAndOut() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    // A wrong password must leave the account's session usable, as the next call connects with the
    // same one.
    QCOMPARE(httpStatusOf(client.connectDashboard(session, "wrong")), 401);
    const AccountSession connected = awaitTask(client.connectDashboard(session, "zhangwei-demo"));
    QVERIFY(connected.dashboard());
    QVERIFY(connected.dashboard()->cookie.startsWith("ov_dash_sess="));
    const QString dashboardToken = connected.dashboard()->matrixToken;
    // The dashboard holds a Matrix login of its own. If it shared the account's token, signing out
    // of the dashboard would end the account's session too.
    QVERIFY(!dashboardToken.isEmpty() && dashboardToken != session.accessToken());
    // Showing that the token works now gives the 401 after the dashboard logout its meaning.
    QCOMPARE(tokenStatus(client, session, dashboardToken), 200);
    const Team team = devTeam(client, connected);
    QVERIFY(!awaitTask(client.teamFiles(connected, team, {})).isEmpty());

    awaitTask(client.logoutDashboard(connected));
    // `connected` is const and still carries the old cookie, so the refusal has to come from the
    // server and not from an emptied session.
    QCOMPARE(httpStatusOf(client.teamFiles(connected, team, {})), 401);
    QCOMPARE(tokenStatus(client, session, dashboardToken), 401);
    // The account's own token outlives the dashboard session.
    QCOMPARE(tokenStatus(client, session, session.accessToken()), 200);
}

void ControllerIntegrationTests::teamFilesListUploadAndDownload() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session =
        awaitTask(client.connectDashboard(signIn(client, deployment), "zhangwei-demo"));
    const Team team = devTeam(client, session);
    QCOMPARE(names(awaitTask(client.teamFiles(session, team, {}))),
             QStringList({"任务文件/", "团队介绍.txt", "聊天附件/"}));
    // The folder holds only its keep marker, which is not listed.
    QVERIFY(awaitTask(client.teamFiles(session, team, {"聊天附件"})).isEmpty());
    const auto tasks = awaitTask(client.teamFiles(session, team, {"任务文件"}));
    QCOMPARE(names(tasks), QStringList({"测试计划.md", "登录页/"}));
    QCOMPARE(awaitTask(client.teamData(session, named(tasks, "测试计划.md"))),
             QByteArray("# 测试计划\n覆盖手机号登录和验证码。\n"));

    const QByteArray data("会议记录：第一周。");
    // The name passed is the signed-in account's profile name. The last check of this test passes
    // another one and gets 403.
    const TeamFile stored = awaitTask(client.saveToTeam(session, team, "张伟", SaveDirectory::Chat,
                                                        "记录.txt", data, "text/plain"));
    QCOMPARE(stored.components.first(), QString("聊天附件"));
    // The folder was empty above, so the listing must consist of exactly the file that the save
    // returned.
    QCOMPARE(awaitTask(client.teamFiles(session, team, {"聊天附件"})), QList<TeamFile>{stored});
    QCOMPARE(awaitTask(client.teamData(session, stored)), data);
    // The same name again is stored beside the first, under another key.
    const TeamFile second = awaitTask(client.saveToTeam(session, team, "张伟", SaveDirectory::Chat,
                                                        "记录.txt", "v2", "text/plain"));
    QVERIFY(second.key() != stored.key());
    // Reading the first key again shows that the second save didn't overwrite its bytes.
    QCOMPARE(awaitTask(client.teamData(session, stored)), data);
    QCOMPARE(httpStatusOf(client.saveToTeam(session, team, "someone", SaveDirectory::Chat, "x.txt",
                                            "x", "text/plain")),
             403);
}

void ControllerIntegrationTests::personalSaveNeverReplaces() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    const QByteArray data("第一版");
    const WorkspaceFile saved = awaitTask(client.saveToPersonal(
        session, "张伟", SaveDirectory::Task, "方案.md", data, "text/markdown"));
    // The size counts UTF-8 bytes, not characters: 第一版 is 3 characters but 9 bytes.
    QCOMPARE(saved.size, qint64(data.size()));
    // Without a body, given as nullopt, bytes() reads the path. With a body it writes, and true as
    // last argument makes the write create-only.
    QCOMPARE(awaitTask(client.bytes(session, saved.path(), {}, false, std::nullopt, {}, false)),
             data);
    // A second create-only PUT to the same path is refused and leaves the first bytes.
    QCOMPARE(httpStatusOf(client.bytes(session, saved.path(), {}, false, QByteArray("第二版"),
                                       "text/markdown", true)),
             412);
    QCOMPARE(awaitTask(client.bytes(session, saved.path(), {}, false, std::nullopt, {}, false)),
             data);
    // Another person's area is not writable with this token.
    QVERIFY(httpStatusOf(client.saveToPersonal(session, "李娜", SaveDirectory::Task, "a.md", "x",
                                               "text/markdown")) >= 400);
}

void ControllerIntegrationTests::previewCopiesComeAndGo() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session =
        awaitTask(client.connectDashboard(signIn(client, deployment), "zhangwei-demo"));

    // These files are built by hand with their optional fields empty, so localFile must manage
    // with the name and the source: a personal path here, then a task's artifact and an uploaded
    // Matrix URI.
    const WorkspaceFile personal{"需求说明.md", WorkspaceFile::Personal{"张伟", {"任务文件"}},
                                 std::nullopt,  std::nullopt,
                                 false,         std::nullopt};
    const WorkspaceFile artifact{"总体方案.md", WorkspaceFile::Artifact{"T-100", "dev", "a-1", "1"},
                                 std::nullopt,  std::nullopt,
                                 true,          std::nullopt};
    // 8 bytes of PNG signature and 6 of "-bytes" make 14. The byte 0x89 isn't valid UTF-8 here and
    // the signature mixes line ends, so a text conversion on the way would change the content.
    const QByteArray picture("\x89PNG\r\n\x1a\n-bytes", 14);
    const QString uri = awaitTask(client.upload(session, "图.png", picture, "image/png"));
    const WorkspaceFile media{
        "图.png", WorkspaceFile::Matrix{uri}, std::nullopt, std::nullopt, false, std::nullopt};
    const Team team = devTeam(client, session);
    const TeamFile teamFile = named(awaitTask(client.teamFiles(session, team, {})), "团队介绍.txt");

    auto first = awaitTask(client.localFile(session, personal));
    auto second = awaitTask(client.localFile(session, artifact));
    auto third = awaitTask(client.localFile(session, media));
    auto fourth = awaitTask(client.localFile(session, teamFile));
    QCOMPARE(contents(first->path()), QByteArray("# 登录需求说明\n"));
    QCOMPARE(contents(second->path()), QByteArray("# 总体方案\n手机号登录。"));
    QCOMPARE(contents(third->path()), picture);
    QCOMPARE(third->size(), qint64(picture.size()));
    QCOMPARE(contents(fourth->path()), QByteArray("研发团队负责会员系统。"));
    QCOMPARE(QFileInfo(fourth->path()).fileName(), QString("团队介绍.txt"));

    // Saved now, because the handle is empty after the reset.
    const QString firstPath = first->path();
    // Releasing the handle deletes the copy together with its folder. The second copy must remain,
    // so the two can't share that folder.
    first.reset();
    QVERIFY(!QFileInfo::exists(QFileInfo(firstPath).path()));
    QVERIFY(QFileInfo::exists(second->path()));
    // Three handles are still alive here, so their release at the end of the test has to cope with
    // files that are already gone.
    FileDownload::removePreviewDirectory();
    QVERIFY(!QFileInfo::exists(FileDownload::previewDirectory()));

    const WorkspaceFile missing{"无.md",      WorkspaceFile::Personal{"张伟", {"任务文件"}},
                                std::nullopt, std::nullopt,
                                false,        std::nullopt};
    // The preview directory has just been removed, and the server's 404 must still reach the
    // caller.
    QCOMPARE(httpStatusOf(client.localFile(session, missing)), 404);
}

void ControllerIntegrationTests::controllerReadsDecodeTheDemo() {
    TestDeployment deployment;
    APIClient client;
    // The reads below work with this plain session, so they need no dashboard sign-in.
    const AccountSession session = signIn(client, deployment);

    const Profile profile = awaitTask(client.me(session));
    QCOMPARE(profile.accessibleTeams, std::optional<QStringList>(QStringList{"dev"}));
    const ManagerList managers = awaitTask(client.managers(session));
    QCOMPARE(managers.managers->size(), 1);
    QCOMPARE(managers.managers->first().matrixUserID,
             std::optional<QString>("@manager-default:orvanta.local"));
    const WorkerList workers = awaitTask(client.workers(session));
    QCOMPARE(workers.workers->size(), 3);
    // Picked by position, so the check also depends on the order in which the workers are listed.
    QCOMPARE(workers.workers->at(2).runtime, std::optional<QString>("hermes"));
    const Team team = devTeam(client, session);
    QCOMPARE(team.key(), QString("研发团队"));
    QVERIFY(team.includes("李娜"));
    const TaskIndex tasks = awaitTask(client.tasks(session));
    QCOMPARE(tasks.complete, std::optional<bool>(true));
    // The main task, the execution records of its five nodes and a task of no team.
    QCOMPARE(tasks.tasks->size(), 7);
    QCOMPARE(tasks.tasks->first().task_kind, std::optional<QString>("main"));
    // The records of the nodes follow the main task and point back to it by its id.
    QCOMPARE(tasks.tasks->at(1).main_task_id, std::optional<QString>("T-100"));

    const ProjectList projects = awaitTask(client.projects(session));
    QCOMPARE(projects.projects->size(), 1);
    const Project project = projects.projects->first();
    QCOMPARE(project.team_id, std::optional<QString>("dev"));
    const Workflow workflow = awaitTask(client.workflow(session, project));
    const QList<BoardTask> board = workflow.boardTasks();
    // The board holds the five nodes but not the main task, so it starts at T-101 and not at
    // T-100.
    QCOMPARE(board.size(), 5);
    QCOMPARE(board.first().taskID, QString("T-101"));
    QCOMPARE(board.first().summary, std::optional<QString>("登录需求已梳理完毕"));
    QCOMPARE(board.first().projectFiles.size(), 2);
    const AttentionResponse attention = awaitTask(client.attention(session, project));
    QCOMPARE(attention.items->size(), 1);
    QCOMPARE(attention.items->first().question, QString("测试环境使用哪个账号？"));

    // The board has no entry for the main task, so a copy of the first node gets its id in order
    // to ask for its traces.
    BoardTask main = board.first();
    main.taskID = "T-100";
    const JSONValue traces = awaitTask(client.taskTraces(session, main, true));
    // Stays null when the reply isn't an object, and the check below then fails without
    // dereferencing it.
    const JSONArray* list = traces.object() ? traces.object()->value("traces").array() : nullptr;
    QVERIFY(list && list->size() == 4);
    // For this task the flag must make no difference to the answer.
    QCOMPARE(awaitTask(client.taskTraces(session, main, false)), traces);
}

// The QCoreApplication made here provides the event loop on which the network replies depend.
QTEST_GUILESS_MAIN(ControllerIntegrationTests)
