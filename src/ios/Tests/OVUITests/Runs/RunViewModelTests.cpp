#include "RunViewModelTests.h"

#include "Runs/AgentTextViewModel.h"
#include "Runs/RunViewModel.h"
#include "Support/RunSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace runs;

namespace {

std::unique_ptr<RunViewModel> view(AppStore* store, const QString& event = u"$run"_s) {
    auto model = std::make_unique<RunViewModel>();
    model->setStore(store);
    model->setRoomID(kRoom);
    model->setEventID(event);
    return model;
}

QStringList kinds(const RunSegmentModel& segments) {
    QStringList result;
    for (const RunSegmentRow& row : segments.rows())
        result.append(row.kind);
    return result;
}

//! Ticks until the reveal is over.
int ticks(AgentTextViewModel& model) {
    int count = 0;
    while (model.reveal().isActive() && count < 1000) {
        model.advance();
        ++count;
    }
    return count;
}

} // namespace

void RunViewModelTests::statusRow_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("stopping");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("running") << "running" << false << true << "执行中"
                             << "";
    QTest::newRow("stop asked") << "running" << true << true << "停止中"
                                << "";
    QTest::newRow("stopping") << "stopping" << false << true << "停止中"
                              << "";
    QTest::newRow("completed") << "completed" << false << false << "执行完成"
                               << "checkmark.circle";
    QTest::newRow("stopped") << "stopped" << true << false << "已停止"
                             << "info.circle";
    QTest::newRow("failed") << "failed" << false << false << "执行失败"
                            << "info.circle";
    QTest::newRow("unavailable") << "unavailable" << false << false << "执行不可用"
                                 << "info.circle";
    QTest::newRow("queued") << "queued" << false << false << "正文"
                            << "info.circle";
    QTest::newRow("no status") << "" << false << false << "正文"
                               << "info.circle";
}

void RunViewModelTests::statusRow() {
    QFETCH(QString, status);
    QFETCH(bool, stopping);
    const RunViewModel::StatusRow row = RunViewModel::statusRow(status, stopping, u"正文"_s);
    QTEST(row.running, "running");
    QTEST(row.text, "text");
    QTEST(row.symbol, "symbol");
}

void RunViewModelTests::anExecutionMessageShowsOnlyItsStatus() {
    RunStore store(
        {runEvent(u"$run"_s, uR"([{"type":"text","text":"做完了"}])"_s, u"run-1"_s, 1000,
                  uR"({"com.orvanta.execution":{"run_id":"run-1","status":"completed"}})"_s)});
    const auto model = view(store.store.get());
    QVERIFY(model->execution());
    QVERIFY(!model->executionRunning());
    QCOMPARE(model->executionText(), u"执行完成"_s);
    QCOMPARE(model->executionSymbol(), u"checkmark.circle"_s);
    QCOMPARE(model->segments()->rowCount(), 0);
}

void RunViewModelTests::segmentsChooseTheirViews() {
    const QString content = uR"([
        {"type":"text","text":"开始"},
        {"type":"tool_call","tool_call_id":"a","tool_name":"bash","status":"succeeded"},
        {"type":"review.report","payload":{"round":1}},
        {"type":"confirmation","status":"expired","question":"继续?"},
        {"type":"confirmation","status":"pending","question":"还在吗?"},
        {"type":"card","text":"卡片"},
        {"type":"end","kind":"cancelled"}])"_s;
    RunStore store({runEvent(u"$run"_s, content)});
    const auto model = view(store.store.get());
    QAbstractItemModelTester tester(model->segments(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(kinds(*model->segments()),
             (QStringList{"text", "process", "messageText", "questionState", "plain", "plain",
                          "stopped"}));
    const QList<RunSegmentRow>& rows = model->segments()->rows();
    QCOMPARE(rows.at(0).sender, u"执行者"_s);
    QCOMPARE(rows.at(2).text, u"正文 $run"_s);
    QCOMPARE(rows.at(3).text, u"已过期"_s);
    QCOMPARE(rows.at(4).text, u"还在吗?"_s);
    QCOMPARE(rows.at(5).text, u"卡片"_s);
    QCOMPARE(rows.at(6).text, u"已停止"_s);
}

void RunViewModelTests::anErrorWithoutWordsOpensToItsPayload() {
    RunStore store({runEvent(u"$run"_s, uR"([{"type":"error","payload":{"code":"E1","retry":false}},
                                             {"type":"end","title":7,"message":"出错了","payload":{"title":"不读"}}])"_s)});
    const auto model = view(store.store.get());
    const QList<RunSegmentRow>& rows = model->segments()->rows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).kind, u"notice"_s);
    QCOMPARE(rows.at(0).title, u"执行异常"_s);
    QCOMPARE(rows.at(0).text, u"{\n    \"code\": \"E1\",\n    \"retry\": false\n}"_s);
    // A title of another kind counts as absent and keeps the payload's from being read.
    QCOMPARE(rows.at(1).title, u"出错了"_s);
}

void RunViewModelTests::aGrowingRunKeepsItsPieces() {
    RunStore store({runEvent(u"$run"_s, uR"([{"type":"text","text":"开始"}])"_s)});
    const auto model = view(store.store.get());
    QAbstractItemModelTester tester(model->segments(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserts(model->segments(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(model->segments(), &QAbstractItemModel::rowsRemoved);
    store.show({runEvent(u"$run"_s, uR"([{"type":"text","text":"开始"},
        {"type":"tool_call","tool_call_id":"a","tool_name":"bash","status":"running"}])"_s)});
    QCOMPARE(inserts.count(), 1);
    QCOMPARE(removes.count(), 0);
    QSignalSpy changes(model->segments(), &QAbstractItemModel::dataChanged);
    store.show({runEvent(u"$run"_s, uR"([{"type":"text","text":"开始"},
        {"type":"tool_call","tool_call_id":"a","tool_name":"bash","status":"running"}])"_s)});
    QCOMPARE(changes.count(), 0);
    QCOMPARE(inserts.count(), 1);
}

// A view the list pools takes on other messages: the pieces of the other message are made
// afresh, none kept by its key with what the reader opened in the first.
void RunViewModelTests::anotherMessageHasPiecesOfItsOwn() {
    const QString blocks = uR"([{"type":"text","text":"开始"},
        {"type":"tool_call","tool_call_id":"a","tool_name":"bash","status":"succeeded"},
        {"type":"text","text":"完成"}])"_s;
    RunStore store({runEvent(u"$first"_s, blocks), runEvent(u"$second"_s, blocks)});
    const auto model = view(store.store.get(), u"$first"_s);
    const int pieces = model->segments()->rowCount();
    QVERIFY(pieces >= 2);
    QAbstractItemModelTester tester(model->segments(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy removes(model->segments(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(model->segments(), &QAbstractItemModel::dataChanged);
    model->setEventID(u"$second"_s);
    QCOMPARE(model->segments()->rowCount(), pieces);
    int removed = 0;
    for (const QList<QVariant>& remove : removes)
        removed += remove.at(2).toInt() - remove.at(1).toInt() + 1;
    QCOMPARE(removed, pieces);
    QCOMPARE(changes.count(), 0);
}

void RunViewModelTests::chunk_data() {
    QTest::addColumn<qsizetype>("characters");
    QTest::addColumn<qsizetype>("chunk");
    QTest::newRow("empty") << qsizetype(0) << qsizetype(1);
    QTest::newRow("40") << qsizetype(40) << qsizetype(1);
    QTest::newRow("41") << qsizetype(41) << qsizetype(2);
    QTest::newRow("100") << qsizetype(100) << qsizetype(3);
    QTest::newRow("480") << qsizetype(480) << qsizetype(12);
}

void RunViewModelTests::chunk() {
    QFETCH(qsizetype, characters);
    QTEST(AgentTextViewModel::chunk(characters), "chunk");
}

void RunViewModelTests::aProgressiveTextIsRevealedInChunks() {
    AgentTextViewModel model;
    model.setProgressive(true);
    // Emoji of two code units: chunks count characters, never cut one in half.
    model.setText(QString(u"😀"_s).repeated(100));
    QCOMPARE(model.shown(), QString(u"😀"_s).repeated(3));
    QVERIFY(model.reveal().isActive());
    QCOMPARE(model.reveal().interval(), 24);
    model.advance();
    QCOMPARE(model.shown(), QString(u"😀"_s).repeated(6));
    QCOMPARE(ticks(model), 32);
    QCOMPARE(model.shown(), model.text());

    AgentTextViewModel empty;
    empty.setProgressive(true);
    empty.setText({});
    QVERIFY(!empty.reveal().isActive());
}

void RunViewModelTests::growthWhileStreamingRevealsTheNewPart() {
    RunViewState state;
    AgentTextViewModel model;
    model.setState(&state);
    model.setKey(u"$run/text/0"_s);
    model.setStreaming(true);
    model.setText(QString(400, u'a'));
    model.setText(QString(400, u'a') + QString(80, u'b'));
    QCOMPARE(model.shown(), QString(400, u'a'));
    QCOMPARE(ticks(model), 7);
    QCOMPARE(model.shown(), model.text());
    QCOMPARE(state.revealed(u"$run/text/0"_s), model.text());
}

void RunViewModelTests::shownWhole_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("streaming");
    // Set one after the other; the last is shown.
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("a streaming text at first")
        << false << false << true << QStringList{QString(200, u'字')};
    QTest::newRow("a replaced text")
        << false << true << false << QStringList{QString(100, u'a'), QString(100, u'b')};
    QTest::newRow("reduced motion") << true << true << true << QStringList{QString(100, u'a')};
    QTest::newRow("reduced motion, a progressive text")
        << true << true << false << QStringList{QString(100, u'a')};
}

void RunViewModelTests::shownWhole() {
    QFETCH(bool, reduceMotion);
    QFETCH(bool, progressive);
    QFETCH(bool, streaming);
    QFETCH(QStringList, texts);
    AgentTextViewModel model;
    model.setReduceMotion(reduceMotion);
    model.setProgressive(progressive);
    model.setStreaming(streaming);
    for (const QString& text : texts)
        model.setText(text);
    QCOMPARE(model.shown(), texts.last());
    QVERIFY(!model.reveal().isActive());
}

void RunViewModelTests::aTextThatCameBackIsNotRevealedAgain() {
    RunViewState state;
    {
        AgentTextViewModel first;
        first.setState(&state);
        first.setKey(u"k"_s);
        first.setProgressive(true);
        first.setText(QString(100, u'a'));
        first.advance();
        QCOMPARE(first.shown().size(), 6);
    }
    // Scrolled away mid-reveal: the next view goes on from what was shown.
    AgentTextViewModel second;
    second.setState(&state);
    second.setKey(u"k"_s);
    second.setProgressive(true);
    second.setText(QString(100, u'a'));
    QCOMPARE(second.shown().size(), 6);
    ticks(second);
    AgentTextViewModel third;
    third.setState(&state);
    third.setKey(u"k"_s);
    third.setProgressive(true);
    third.setText(QString(100, u'a'));
    QCOMPARE(third.shown().size(), 100);
    QVERIFY(!third.reveal().isActive());
}

void RunViewModelTests::taskLinks() {
    RunStore store({});
    BoardTask task;
    task.id = u"t/p/task-1"_s;
    task.taskID = u"task-1"_s;
    task.projectID = u"p"_s;
    task.roomID = u"!room:h"_s;
    task.title = u"整理周报"_s;
    store->setTasks({task});
    AgentTextViewModel model;
    model.setStore(store.store.get());
    model.setProgressive(true);
    model.setText(u"已派发 [查看任务](#workbench/tasks/task-1/collaboration?room=%21room%3Ah)"_s);
    QVERIFY(model.taskLink());
    QCOMPARE(model.taskID(), task.id);
    QCOMPARE(model.shown(), u"已派发"_s);
    QVERIFY(!model.reveal().isActive());
    model.setText(u"[查看任务](#workbench/tasks/other/collaboration?room=%21room%3Ah)"_s);
    QVERIFY(model.taskLink());
    QVERIFY(model.taskID().isEmpty());
    QVERIFY(model.shown().isEmpty());
}

QTEST_MAIN(RunViewModelTests)
