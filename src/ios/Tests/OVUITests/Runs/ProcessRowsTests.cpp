/*
 * Checks how single run steps become display text and how the task and review cards behave. The
 * free functions stepState() and toolDetails() are fed JSON steps from data tables, while the
 * cards are bound to a RunStore and read back through their getters. The review tests share one
 * report with two issues: toggling issues and calling add() writes a draft into the store under
 * the room's key, and a draft already in use for something else blocks that.
 */
#include "ProcessRowsTests.h"

#include "Runs/ProcessRows.h"
#include "Runs/ReviewCardViewModel.h"
#include "Runs/TaskCardViewModel.h"
#include "Support/RunSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace runs;

namespace {

// The first member is the same for each step; the tables vary only the JSON.
RunProcess::Step step(const QString& json) {
    return {u"s"_s, object(json)};
}

//! The details as "kind:text" lines; headings add their copy title.
QStringList lines(const QVariantList& details) {
    QStringList result;
    for (const QVariant& entry : details) {
        const QVariantMap map = entry.toMap();
        // Flattens a detail so that a whole list compares as strings. A code value with empty text
        // becomes "value: code", which still tells it from a detail that is absent.
        QString line = map.value(u"kind"_s).toString() + u':' + map.value(u"text"_s).toString();
        if (map.value(u"kind"_s) == u"heading"_s)
            line += u" ["_s + map.value(u"copyTitle"_s).toString() + u']';
        if (map.value(u"code"_s).toBool())
            line += u" code"_s;
        result.append(line);
    }
    return result;
}

// i1 carries a repro and an owner, i2 has neither, so the report covers both a full and a sparse
// issue.
const QString kReport =
    uR"({"type":"review.report","payload":{"round":2,"verdict":"revision_needed","title":"登录页审查","project_id":"p1","issues":[{"id":"i1","severity":"blocker","anchor":"密码框","repro":"输错密码","owner_node":"前端"},{"id":"i2","severity":"suggestion","anchor":"文案"}]}})"_s;

// The full id joins project and task id, so T-1 in p1 becomes t/p1/T-1. Room and assignee are
// fixed, which lets a test vary just the project and the number of tasks.
BoardTask boardTask(const QString& id, const QString& project) {
    BoardTask task;
    task.id = u"t/"_s + project + u'/' + id;
    task.taskID = id;
    task.projectID = project;
    task.roomID = kRoom;
    task.title = u"任务 "_s + id;
    task.status = u"blocked"_s;
    task.assignee = kAgent;
    return task;
}

} // namespace

void ProcessRowsTests::stepState_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbol");
    // An error flag in the result outweighs a status that still says running.
    QTest::newRow("failed while running")
        << R"({"status":"running","result":{"isError":true}})" << false << "失败"
        << "exclamationmark.circle.fill";
    QTest::newRow("running") << R"({"status":"in_progress"})" << false << "执行中"
                             << "circle.dotted";
    // Once the run has ended, a step left running can no longer finish, so its outcome is shown as
    // unconfirmed.
    QTest::newRow("running in an ended run") << R"({"status":"running"})" << true << "结果未确认"
                                             << "questionmark.circle";
    // A thinking block has no status and counts as successful.
    QTest::newRow("thinking") << R"({"type":"thinking"})" << false << "成功"
                              << "checkmark.circle";
    QTest::newRow("completed") << R"({"status":"completed"})" << false << "成功"
                               << "checkmark.circle";
    // Status words are matched by exact case; an unknown word falls back to unconfirmed and is not
    // taken for success.
    QTest::newRow("other case") << R"({"status":"Completed"})" << false << "结果未确认"
                                << "questionmark.circle";
    QTest::newRow("status not text") << R"({"status":1})" << false << "结果未确认"
                                     << "questionmark.circle";
    QTest::newRow("cancelled") << R"({"status":"cancelled"})" << false << "已取消"
                               << "minus.circle";
}

void ProcessRowsTests::stepState() {
    QFETCH(QString, block);
    QFETCH(bool, ended);
    // The leading `::` is needed: inside this slot the plain name would find the slot itself and
    // not the function under test.
    const StepState state = ::stepState(step(block), ended);
    QTEST(state.title, "title");
    QTEST(state.symbol, "symbol");
}

void ProcessRowsTests::toolDetails_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QStringList>("lines");
    // `args` is used when the step has no `arguments` key.
    QTest::newRow("args without arguments")
        << R"({"tool_name":"x","status":"succeeded","args":{"a":1}})"
        << QStringList{"heading:参数 [复制参数]", "value:{\n    \"a\": 1\n} code"};
    // The key's presence decides, not its value: a null `arguments` still keeps `args` from being
    // shown. The note then serves as both the result line and a value.
    QTest::newRow("null arguments hide args")
        << R"({"tool_name":"x","status":"succeeded","arguments":null,"args":{"a":1},"note":"跳过"})"
        << QStringList{"result:跳过", "value:跳过"};
    // The error text already is the reason, so it is shown once.
    QTest::newRow("error equal to the reason")
        << R"({"tool_name":"x","status":"failed","error":"权限不足"})"
        << QStringList{"status:失败", "heading:失败原因 [复制失败原因]", "value:权限不足"};
    // The reason is taken from the error's message. The whole object differs from that text, so it
    // follows under its own heading.
    QTest::newRow("error differing from the reason")
        << R"({"tool_name":"x","status":"failed","error":{"message":"权限不足"}})"
        << QStringList{"status:失败", "heading:失败原因 [复制失败原因]", "value:权限不足",
                       "heading:错误详情 [复制错误详情]",
                       "value:{\n    \"message\": \"权限不足\"\n} code"};
    // An error within the result is repeated under its own heading even though the step succeeded.
    QTest::newRow("error inside the result")
        << R"({"tool_name":"x","status":"succeeded","result":{"error":"e"}})"
        << QStringList{"heading:结果 [复制结果]", "value:{\n    \"error\": \"e\"\n} code",
                       "heading:错误详情 [复制错误详情]", "value:e code"};
    // A null result gives no lines at all, whereas the empty string in the next row still gets a
    // heading and an empty value.
    QTest::newRow("null result, empty result")
        << R"({"tool_name":"x","status":"succeeded","result":null})" << QStringList{};
    QTest::newRow("empty text result") << R"({"tool_name":"x","status":"succeeded","result":""})"
                                       << QStringList{"heading:结果 [复制结果]", "value: code"};
    // The exit code is read from the result and joined to the status line, while the result itself
    // stays listed in full.
    QTest::newRow("command with exit code")
        << R"({"tool_name":"bash","status":"failed","arguments":{"command":"make"},"result":{"exit_code":2}})"
        << QStringList{"status:失败 · 退出码 2",  "name:bash",
                       "heading:参数 [复制参数]", "value:{\n    \"command\": \"make\"\n} code",
                       "heading:结果 [复制结果]", "value:{\n    \"exit_code\": 2\n} code"};
    // For a truncated result the preview text replaces the raw JSON, and the copy title says that
    // a preview is copied.
    QTest::newRow("preview result")
        << R"({"tool_name":"x","status":"succeeded","result":{"truncated":true,"preview":"前面"}})"
        << QStringList{"result:前面", "heading:结果 [复制预览]", "value:前面 code"};
}

void ProcessRowsTests::toolDetails() {
    QFETCH(QString, block);
    QTEST(lines(::toolDetails(step(block), std::nullopt)), "lines");
}

void ProcessRowsTests::taskCard() {
    RunStore store({});
    Assistant manager;
    manager.name = u"经理"_s;
    manager.matrixUserID = kAgent;
    // The manager has the Matrix id that boardTask() uses as assignee, so the card can resolve the
    // id to a name.
    store->setManagers({manager});
    store->setTasks({boardTask(u"T-1"_s, u"p1"_s)});
    TaskCardViewModel card;
    card.setStore(store.store.get());
    card.setTaskID(u"t/p1/T-1"_s);
    card.setSender(u"助手"_s);
    QVERIFY(card.found());
    // A manager and a worker with the same id: the manager's name.
    QCOMPARE(card.meta(), u"助手 派发 · 负责人 经理"_s);
    // The task carries no progress figures, so the card shows neither progress nor counts.
    QVERIFY(!card.hasProgress());
    QVERIFY(card.countsText().isEmpty());
    QCOMPARE(card.statusColor(), u"danger"_s);
    card.openTask();
    card.openTask();
    QCOMPARE(store->path().size(), 2);
    QCOMPARE(store->path().last(), Route::task(u"t/p1/T-1"_s));
}

void ProcessRowsTests::reviewCard() {
    RunStore store({runEvent(u"$review"_s, u"["_s + kReport + u"]"_s)});
    // One task of the report's project p1 in this room is what makes the task title available.
    store->setTasks({boardTask(u"T-1"_s, u"p1"_s)});
    ReviewCardViewModel card;
    card.setStore(store.store.get());
    card.setRoomID(kRoom);
    card.setEventID(u"$review"_s);
    card.setSegment(0);
    QCOMPARE(card.title(), u"登录页审查"_s);
    QCOMPARE(card.roundLine(), u"第 2 轮 · 需修订"_s);
    QCOMPARE(card.countsText(), u"1 阻断 · 1 建议"_s);
    QVERIFY(card.writable());
    QCOMPARE(card.taskTitle(), u"任务 T-1"_s);
    // Nothing is selected yet, so there is nothing to add.
    QVERIFY(!card.addEnabled());
    card.toggleIssue(u"i1"_s);
    card.toggleIssue(u"i2"_s);
    QCOMPARE(card.addTitle(), u"加入修复草稿（2）"_s);
    QVERIFY(card.addEnabled());
    card.add();
    // The draft's key is the room id followed by a bar, with nothing after the bar in this case.
    const Draft draft = store->drafts().value(kRoom + u'|');
    QVERIFY(draft.text().startsWith(u"【修复派单 · 第 2 轮】"_s));
    // The draft is set up as a reply to the report that mentions the agent.
    QCOMPARE(draft.mention, kAgent);
    QCOMPARE(draft.reply, u"$review"_s);
    // Adding clears the selection, so the count falls from 2 to 0.
    QCOMPARE(card.addTitle(), u"加入修复草稿（0）"_s);
    // The same issues again: the text is not repeated.
    card.toggleIssue(u"i1"_s);
    card.toggleIssue(u"i2"_s);
    card.add();
    QCOMPARE(store->drafts().value(kRoom + u'|').text(), draft.text());

    // Two tasks of the project in the room: no shortcut.
    store->setTasks({boardTask(u"T-1"_s, u"p1"_s), boardTask(u"T-2"_s, u"p1"_s)});
    // The same card is read again after the change: its task title follows the store.
    QVERIFY(card.taskTitle().isEmpty());
}

// Each row brings in one obstacle by itself, so a refusal can be traced to it.
void ProcessRowsTests::reviewCardRefusals_data() {
    QTest::addColumn<QString>("refusal");
    QTest::newRow("editing") << "edit";
    QTest::newRow("replying to another message") << "reply";
    QTest::newRow("mentioning another member") << "mention";
    QTest::newRow("reviewer left the room") << "left";
}

void ProcessRowsTests::reviewCardRefusals() {
    QFETCH(QString, refusal);
    RunStore store({runEvent(u"$review"_s, u"["_s + kReport + u"]"_s)});
    // The agent is removed before the card is bound, so the card sees a room without it from the
    // start.
    if (refusal == u"left"_s)
        store->changeMatrix(
            [](MatrixState& state) { state.rooms.find(kRoom)->members.remove(kAgent); });
    // In the "left" row the inserted draft keeps its defaults, which leaves the missing member as
    // the obstacle.
    store->changeDrafts([&](QMap<QString, Draft>& drafts) {
        Draft draft;
        if (refusal == u"edit"_s)
            draft.edit = u"$mine"_s;
        if (refusal == u"reply"_s)
            draft.reply = u"$other"_s;
        if (refusal == u"mention"_s)
            draft.mention = kMe;
        drafts.insert(kRoom + u'|', draft);
    });
    ReviewCardViewModel card;
    card.setStore(store.store.get());
    card.setRoomID(kRoom);
    card.setEventID(u"$review"_s);
    card.setSegment(0);
    // An issue is tapped first, so that in the draft rows an empty selection is not the reason for
    // the disabled button.
    card.toggleIssue(u"i1"_s);
    QVERIFY(!card.addEnabled());
    // Without the member the card is not writable and ignores the tap, hence the count of 0.
    if (refusal == u"left"_s) {
        QVERIFY(!card.writable());
        QCOMPARE(card.addTitle(), u"加入修复草稿（0）"_s);
    }
}

QTEST_MAIN(ProcessRowsTests)
