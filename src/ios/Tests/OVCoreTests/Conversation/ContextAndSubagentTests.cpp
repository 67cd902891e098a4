/*
 * Checks how a context-usage report decoded from JSON is summarised and banded, and how an agent's
 * steps are grouped into rows per subagent. Qt Test runs usage_data() first and then calls usage()
 * once per table row, which fetches the columns by name. The subagent tests build their steps or
 * rows by hand and compare ids, texts and avatar numbers.
 */
#include "ContextAndSubagentTests.h"

#include "Conversation/ChatContextUsage.h"
#include "Conversation/SubagentGroup.h"

#include <QTest>

// Lets the optional band travel in a QVariant, which is how Qt Test stores table columns.
Q_DECLARE_METATYPE(std::optional<ContextBand>)

namespace {

JSONObject object(const QByteArray& json) {
    return *JSONValue::decode(json).object();
}

} // namespace

void ContextAndSubagentTests::usage_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("summary"); // empty: none
    QTest::addColumn<std::optional<ContextBand>>("band");
    QTest::addColumn<bool>("canOptimize");
    QTest::addColumn<bool>("pending");
    const std::optional<ContextBand> none;
    QTest::newRow("unsupported")
        << QByteArray(R"({"status": "unsupported", "used_tokens": 5, "window_tokens": 10})") << ""
        << none << false << false;
    // Without a window there is no share to show, yet canOptimize stays true: missing numbers do
    // not turn it off.
    QTest::newRow("no window") << QByteArray(R"({"status": "ready", "used_tokens": 5})") << ""
                               << none << true << false;
    QTest::newRow("zero window")
        << QByteArray(R"({"status": "ready", "used_tokens": 5, "window_tokens": 0})") << "" << none
        << true << false;
    QTest::newRow("negative used")
        << QByteArray(R"({"status": "busy", "used_tokens": -1, "window_tokens": 10})") << "" << none
        << true << false;
    QTest::newRow("empty")
        << QByteArray(R"({"status": "ready", "used_tokens": 0, "window_tokens": 128000})")
        << "0 / 128K · 0%" << std::optional(ContextBand::Green) << true << false;
    // 50 of 1,000,000 is 0.005%, which would round to 0%, so a tiny nonzero share gets its own
    // text.
    QTest::newRow("tiny share")
        << QByteArray(R"({"status": "ready", "used_tokens": 50, "window_tokens": 1000000})")
        << "50 / 1M · <0.1%" << std::optional(ContextBand::Green) << true << false;
    // 64000 / 128000 is exactly 0.5, which already belongs to Yellow.
    QTest::newRow("exactly half")
        << QByteArray(R"({"status": "ready", "used_tokens": 64000, "window_tokens": 128000})")
        << "64K / 128K · 50%" << std::optional(ContextBand::Yellow) << true << false;
    QTest::newRow("rounding")
        << QByteArray(R"({"status": "failed", "used_tokens": 1540, "window_tokens": 200000})")
        << "1.5K / 200K · 0.8%" << std::optional(ContextBand::Green) << true << false;
    // 1250 is 1.25K and rounds up to 1.3K. 999960 is 999.96K and rounds to 1,000K instead of
    // moving on to 1M.
    QTest::newRow("halves away from zero")
        << QByteArray(R"({"status": "queued", "used_tokens": 1250, "window_tokens": 999960})")
        << "1.3K / 1,000K · 0.1%" << std::optional(ContextBand::Green) << false << true;
    QTest::newRow("millions")
        << QByteArray(
               R"({"status": "compacting", "used_tokens": 1234567, "window_tokens": 1900000})")
        << "1.23M / 1.9M · 65%" << std::optional(ContextBand::Yellow) << false << true;
    // The share is not capped: 130000 / 128000 gives 101.6%. The read_only member turns
    // canOptimize off although the status is ready.
    QTest::newRow("over the window")
        << QByteArray(
               R"({"status": "ready", "read_only": true, "used_tokens": 130000, "window_tokens": 128000})")
        << "130K / 128K · 101.6%" << std::optional(ContextBand::Red) << false << false;
    QTest::newRow("exactly 0.8")
        << QByteArray(R"({"status": "ready", "used_tokens": 800, "window_tokens": 1000})")
        << "800 / 1K · 80%" << std::optional(ContextBand::Red) << true << false;
}

void ContextAndSubagentTests::usage() {
    QFETCH(QByteArray, json);
    QFETCH(QString, summary);
    QFETCH(std::optional<ContextBand>, band);
    QFETCH(bool, canOptimize);
    QFETCH(bool, pending);
    const auto usage = decodeJSON<ChatContextUsage>(json);
    QCOMPARE(usage.summary().value_or(QString()), summary);
    QCOMPARE(usage.band(), band);
    QCOMPARE(usage.fraction().has_value(), band.has_value());
    QCOMPARE(usage.canOptimize(), canOptimize);
    QCOMPARE(usage.pending(), pending);
}

// The status is required and a token count given as a string throws, while a null count reads as
// absent and an unknown key is ignored.
void ContextAndSubagentTests::decodingIsStrict() {
    QVERIFY_THROWS_EXCEPTION(DecodingError, decodeJSON<ChatContextUsage>(R"({"used_tokens": 1})"));
    QVERIFY_THROWS_EXCEPTION(
        DecodingError, decodeJSON<ChatContextUsage>(R"({"status": "ready", "used_tokens": "1"})"));
    const auto usage =
        decodeJSON<ChatContextUsage>(R"({"status": "unavailable", "window_tokens": null, "x": 1})");
    QCOMPARE(usage.status, QStringLiteral("unavailable"));
    QVERIFY(!usage.window_tokens);
}

void ContextAndSubagentTests::actions() {
    QCOMPARE(contextActionFromRawValue("compact"), ContextAction::Compact);
    QCOMPARE(rawValue(ContextAction::Cancel), QStringLiteral("cancel"));
    QVERIFY(!contextActionFromRawValue("Compact"));
}

// Eight steps give seven rows, because steps 2 and 3 both name w1 and merge. Step 7 stays a plain
// step row: its subagent_action is a number, and the spawn_agent tool name does not make up for
// that.
void ContextAndSubagentTests::subagentRows() {
    const QList<JSONObject> steps{
        object(R"({"tool_name": "shell"})"),
        object(
            R"({"tool_name": "spawn_agent", "status": "running", "subagent_target": "研究员 · 查资料 · 第二段"})"),
        object(
            R"({"tool_name": "wait_agent", "result": {"agents": [{"id": "w1", "status": "running"}]}})"),
        object(
            R"({"tool_name": "wait_agent", "status": "failed", "result": {"agents": [{"id": "w1"}]}})"),
        object(R"({"subagent_action": "spawn_agent", "arguments": {"target": "只是任务"}})"),
        object(R"({"subagents": [{"task": "甲"}]})"),
        object(R"({"subagents": [{"task": "乙", "status": "weird"}]})"),
        object(R"({"subagent_action": 5, "tool_name": "spawn_agent", "subagent_target": "x"})")};
    const auto rows = SubagentGroup::rows(steps);
    QStringList ids;
    for (const auto& row : rows)
        ids.append(row.id);
    // A subagent with a name or an id is keyed by it; one with neither gets the step index and its
    // position in the step, as in child-anonymous-4-0.
    QCOMPARE(ids, (QStringList{"step-0", "child-研究员", "child-w1", "child-anonymous-4-0",
                               "child-anonymous-5-0", "child-anonymous-6-0", "step-7"}));
    QCOMPARE(rows[1].task, QStringLiteral("查资料 · 第二段"));
    QCOMPARE(rows[1].status, QStringLiteral("创建中"));
    // Unnamed subagents are numbered among the subagents, so w1 gets 2 after 研究员 and the plain
    // step-0 row is not counted.
    QCOMPARE(rows[2].name, QStringLiteral("子智能体 2"));
    QCOMPARE(rows[2].indices, (QList<int>{2, 3}));
    // The second wait gives w1 no status of its own, so the step's failed status replaces the
    // earlier running one.
    QCOMPARE(rows[2].status, QStringLiteral("失败"));
    QCOMPARE(rows[3].name, QStringLiteral("子智能体 3"));
    QCOMPARE(rows[3].task, QStringLiteral("只是任务"));
    QCOMPARE(rows[4].name, QStringLiteral("子智能体 4"));
    QCOMPARE(rows[5].status, QStringLiteral("结果未确认"));
    QCOMPARE(rows[0].avatar, 0);
}

void ContextAndSubagentTests::avatarsAreDistinctForSixNames() {
    QList<JSONObject> steps;
    for (const char* name : {"a", "g", "m", "s", "y", "b", "h"}) // several share a hash
        steps.append(JSONObject{{"subagents", JSONArray{JSONObject{{"name", name}}}}});
    // Seven names meet six avatars, so the loop below checks the first six and leaves the last one
    // out.
    const auto rows = SubagentGroup::rows(steps);
    QSet<int> avatars;
    for (int i = 0; i < 6; ++i) {
        QVERIFY(rows[i].avatar >= 1 && rows[i].avatar <= 6);
        avatars.insert(rows[i].avatar);
    }
    QCOMPARE(avatars.size(), 6);
    const auto again = SubagentGroup::rows(steps);
    QCOMPARE(again, rows);
}

void ContextAndSubagentTests::counts() {
    // A tool count of 0 drops its part of the text, and a plain step row is not counted as a
    // subagent.
    const QList<SubagentGroup> plain{{"step-0", {0}, {}, {}, {}, 0}};
    QCOMPARE(SubagentGroup::counts(plain, 3, 0, false), QStringLiteral("3 步"));
    QCOMPARE(SubagentGroup::counts(plain, 3, 2, true), QStringLiteral("3 步 · 2 次工具"));
    const QList<SubagentGroup> agents{{"child-a", {0}, "a", {}, "工作中", 1},
                                      {"child-b", {1}, "b", {}, "已完成", 2}};
    // With the last argument true the text counts the subagents still working, here 1 of 2; with
    // false it gives the total of 2.
    QCOMPARE(SubagentGroup::counts(agents, 2, 2, true),
             QStringLiteral("2 步 · 2 次工具 · 1 个子智能体工作中"));
    QCOMPARE(SubagentGroup::counts(agents, 2, 2, false),
             QStringLiteral("2 步 · 2 次工具 · 2 个子智能体"));
    // With the flag true but nobody working, the text falls back to the total.
    const QList<SubagentGroup> done{{"child-b", {1}, "b", {}, "已完成", 2}};
    QCOMPARE(SubagentGroup::counts(done, 1, 1, true),
             QStringLiteral("1 步 · 1 次工具 · 1 个子智能体"));
}

QTEST_GUILESS_MAIN(ContextAndSubagentTests)
