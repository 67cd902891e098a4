#include "RunVocabularyTests.h"

#include "Runs/RunVocabulary.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

JSONObject object(const QString& json) {
    const JSONValue value = JSONValue::decode(json.toUtf8());
    return *value.object();
}

RunProcess::Step step(const QString& json, const QString& id = u"s"_s) {
    return {id, object(json)};
}

QString text(const std::optional<QString>& value) {
    return value.value_or(u"<none>"_s);
}

//! A coordination task call that succeeded with `receipt` as its result.
QString taskCall(const QString& arguments, const QString& receipt) {
    return uR"({"tool_name":"teamtarnwick.task","status":"succeeded","arguments":%1,"result":%2})"_s
        .arg(arguments, receipt);
}

//! A text result in the tool server's content layout.
QString textResult(const QString& escaped) {
    return uR"({"content":[{"type":"text","text":"%1"}]})"_s.arg(escaped);
}

} // namespace

void RunVocabularyTests::toolAction_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("no name") << "{}"
                             << "工具调用"
                             << "wrench.and.screwdriver";
    QTest::newRow("name not a string") << R"({"tool_name":3})"
                                       << "工具调用"
                                       << "wrench.and.screwdriver";
    QTest::newRow("hyphen and capitals") << R"({"tool_name":"Read-File"})"
                                         << "读取文件"
                                         << "doc";
    QTest::newRow("space") << R"({"tool_name":"read file"})"
                           << "读取文件"
                           << "doc";
    QTest::newRow("GREP") << R"({"tool_name":"GREP"})"
                          << "搜索"
                          << "magnifyingglass";
    QTest::newRow("sub-agent action wins")
        << R"({"tool_name":"subagent","subagent_action":"spawn_agent"})"
        << "创建子智能体"
        << "person.badge.plus";
    QTest::newRow("mcp raw name") << R"({"tool_name":"mcp__github__search_code"})"
                                  << "mcp__github__search_code"
                                  << "network";
    QTest::newRow("artifact other action")
        << R"({"tool_name":"teamtarnwick.artifact","arguments":{"action":"list"}})"
        << "teamtarnwick.artifact"
        << "network";
    QTest::newRow("artifact publish")
        << R"({"tool_name":"teamtarnwick.artifact","arguments":{"action":"publish_file"}})"
        << "发布产物"
        << "square.and.arrow.up";
    QTest::newRow("message send, mcp form")
        << R"({"tool_name":"mcp__teamtarnwick__message","args":{"action":"send"}})"
        << "发送消息"
        << "paperplane";
    QTest::newRow("task unknown action")
        << R"({"tool_name":"teamtarnwick.task","arguments":{"action":"dance"}})"
        << "调用任务工具"
        << "arrow.triangle.branch";
    QTest::newRow("task without action") << R"({"tool_name":"mcp__teamtarnwick__task"})"
                                         << "调用任务工具"
                                         << "arrow.triangle.branch";
    QTest::newRow("task files_put")
        << R"({"tool_name":"teamtarnwick.task","arguments":"{\"action\":\"files_put\"}"})"
        << "发布任务产物"
        << "arrow.triangle.branch";
    QTest::newRow("dotted name") << R"({"tool_name":"fs.read"})"
                                 << "fs.read"
                                 << "network";
    QTest::newRow("mcp alone") << R"({"tool_name":"MCP"})"
                               << "MCP"
                               << "network";
    QTest::newRow("command") << R"({"tool_name":"Exec-Command"})"
                             << "运行命令"
                             << "terminal";
    QTest::newRow("compaction") << R"({"tool_name":"context_compaction"})"
                                << "优化上下文"
                                << "wand.and.rays";
    QTest::newRow("plain task") << R"({"tool_name":"task"})"
                                << "派发任务"
                                << "arrow.triangle.branch";
    QTest::newRow("unknown keeps raw") << R"({"tool_name":"Do It"})"
                                       << "Do It"
                                       << "wrench.and.screwdriver";
}

void RunVocabularyTests::toolAction() {
    QFETCH(QString, block);
    QFETCH(QString, title);
    QFETCH(QString, symbol);
    const run::ToolAction action = run::toolAction(step(block));
    QCOMPARE(action.title, title);
    QCOMPARE(action.symbol, symbol);
}

void RunVocabularyTests::toolLabel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("source");
    QTest::newRow("mcp") << "mcp__github__get_file_contents"
                         << "get_file_contents"
                         << "github";
    QTest::newRow("dotted") << "teamtarnwick.task"
                            << "task"
                            << "teamtarnwick";
    QTest::newRow("last separator") << "a.b.c"
                                    << "c"
                                    << "a.b";
    QTest::newRow("mcp without separator") << "mcp__browser"
                                           << "mcp__browser"
                                           << "<none>";
    QTest::newRow("separator at the start") << ".task"
                                            << ".task"
                                            << "<none>";
    QTest::newRow("separator at the end") << "task."
                                          << "task."
                                          << "<none>";
    QTest::newRow("mcp separator at the end") << "mcp__x__"
                                              << "mcp__x__"
                                              << "<none>";
    QTest::newRow("no separator") << "bash"
                                  << "bash"
                                  << "<none>";
}

void RunVocabularyTests::toolLabel() {
    QFETCH(QString, name);
    const run::ToolLabel label = run::toolLabel(name);
    QTEST(label.operation, "operation");
    QTEST(text(label.source), "source");
}

void RunVocabularyTests::toolArguments_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("arguments");
    QTest::newRow("object") << R"({"arguments":{"a":1}})"
                            << R"({"a":1})";
    QTest::newRow("args without arguments") << R"({"args":{"b":2}})"
                                            << R"({"b":2})";
    QTest::newRow("null arguments win over args") << R"({"arguments":null,"args":{"b":2}})"
                                                  << "{}";
    QTest::newRow("JSON text") << R"({"arguments":"{\"c\":3}"})"
                               << R"({"c":3})";
    QTest::newRow("plain text") << R"({"arguments":"ls -la"})"
                                << R"({"value":"ls -la"})";
    QTest::newRow("JSON text of an array") << R"({"arguments":"[1]"})"
                                           << R"({"value":"[1]"})";
    QTest::newRow("number") << R"({"arguments":4})"
                            << "{}";
    QTest::newRow("none") << "{}"
                          << "{}";
}

void RunVocabularyTests::toolArguments() {
    QFETCH(QString, block);
    QFETCH(QString, arguments);
    QCOMPARE(step(block).arguments(), object(arguments));
}

void RunVocabularyTests::lineTitle_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("title");
    QTest::newRow("blank thinking") << R"({"type":"thinking","content":"\n  \n\t"})"
                                    << "思考摘要";
    QTest::newRow("thinking word between spaces")
        << R"({"type":"thinking","content":"  想一想 \nmore"})"
        << "想一想";
    QTest::newRow("thinking text fallback") << R"({"type":"thinking","content":1,"text":"看"})"
                                            << "看";
    QTest::newRow("command first line")
        << R"({"tool_name":"Bash","arguments":{"command":"ls\npwd"}})"
        << "ls";
    QTest::newRow("file with target")
        << R"({"tool_name":"read_file","arguments":{"path":"/a/b.txt"}})"
        << "读取文件 · /a/b.txt";
    QTest::newRow("failed file")
        << R"({"tool_name":"read_file","status":"failed","arguments":{"path":"/a"}})"
        << "读取文件";
    QTest::newRow("failed command")
        << R"({"tool_name":"bash","status":"error","arguments":{"command":"ls"}})"
        << "运行命令";
    QTest::newRow("mcp search")
        << R"({"tool_name":"mcp__github__search_code","arguments":{"query":"fold"}})"
        << "search_code · fold";
    QTest::newRow("mcp search with all items")
        << R"({"tool_name":"mcp__github__search_code","status":"succeeded","arguments":{"query":"fold"},"result":)" +
               textResult(
                   uR"({\"incomplete_results\":false,\"items\":[1,2],\"total_count\":2})"_s) +
               "}"
        << "search_code · 2 条结果 · fold";
    QTest::newRow("failed sub-agent keeps target")
        << R"({"tool_name":"spawn_agent","status":"failed","subagent_target":"小蓝"})"
        << "创建子智能体 · 小蓝";
    QTest::newRow("no target") << R"({"tool_name":"web_fetch"})"
                               << "web_fetch";
}

void RunVocabularyTests::lineTitle() {
    QFETCH(QString, block);
    QTEST(run::lineTitle(step(block)), "title");
}

void RunVocabularyTests::targetSummary_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("target");
    QTest::newRow("no tool name") << R"({"arguments":{"path":"a"}})"
                                  << "<none>";
    QTest::newRow("first present file key decides")
        << R"({"tool_name":"edit","arguments":{"path":3,"file":"x"}})"
        << "<none>";
    QTest::newRow("file path key order")
        << R"({"tool_name":"write","arguments":{"file":"x","filePath":"y"}})"
        << "y";
    QTest::newRow("search q") << R"({"tool_name":"web-search","arguments":{"q":"天气"}})"
                              << "天气";
    QTest::newRow("sub-agent target from arguments")
        << R"({"tool_name":"send_input","arguments":{"target":"a\nb"}})"
        << "a";
    QTest::newRow("issue number zero")
        << R"({"tool_name":"mcp__github__issue_read","arguments":{"issue_number":0}})"
        << "<none>";
    QTest::newRow("issue number fraction")
        << R"({"tool_name":"mcp__github__issue_read","arguments":{"issue_number":1.5}})"
        << "<none>";
    QTest::newRow("issue number text")
        << R"({"tool_name":"mcp__github__issue_read","arguments":{"issue_number":"3"}})"
        << "<none>";
    QTest::newRow("issue without method")
        << R"({"tool_name":"mcp__github-enterprise__issue_read","arguments":{"issue_number":7}})"
        << "#7";
    QTest::newRow("issue without comments")
        << R"({"tool_name":"mcp__github__issue_read","status":"succeeded","arguments":{"issue_number":7,"method":"get_comments"},"result":)" +
               textResult(u"[]"_s) + "}"
        << "#7 · 本页无评论";
    QTest::newRow("issue comments")
        << R"({"tool_name":"mcp__github__issue_read","status":"succeeded","arguments":{"issue_number":7,"method":"get_comments"},"result":)" +
               textResult(u"[1]"_s) + "}"
        << "#7 · 评论";
    QTest::newRow("issue title")
        << R"({"tool_name":"mcp__github__issue_read","status":"succeeded","arguments":{"issue_number":7,"method":"get"},"result":)" +
               textResult(uR"({\"number\":7,\"title\":\"登录失败\"})"_s) + "}"
        << "#7 · 登录失败";
    QTest::newRow("issue of another number")
        << R"({"tool_name":"mcp__github__issue_read","status":"succeeded","arguments":{"issue_number":7,"method":"get"},"result":)" +
               textResult(uR"({\"number\":8,\"title\":\"x\"})"_s) + "}"
        << "#7";
    QTest::newRow("task files list") << taskCall(uR"({"action":"files_list","taskId":"t1"})"_s,
                                                 uR"({"taskId":"t1","files":[1,2,3]})"_s)
                                     << "3 个文件";
    QTest::newRow("task files of another task")
        << taskCall(uR"({"action":"files_list","taskId":"t1"})"_s,
                    uR"({"taskId":"t2","files":[]})"_s)
        << "<none>";
    QTest::newRow("task file name") << taskCall(uR"({"action":"files_get","taskId":"t1"})"_s,
                                                uR"({"taskId":"t1","name":"out/report.md"})"_s)
                                    << "report.md";
    QTest::newRow("task file name with a line break")
        << taskCall(uR"({"action":"files_read","taskId":"t1"})"_s,
                    uR"({"taskId":"t1","name":"a\nb"})"_s)
        << "<none>";
    QTest::newRow("published artifact")
        << R"({"tool_name":"mcp__teamtarnwick__artifact","status":"succeeded","arguments":{"action":"publish_file"},"result":{"ok":true,"artifact":{"status":"published","eventId":"$e","filename":"docs/plan.pdf"}}})"
        << "plan.pdf";
    QTest::newRow("artifact without event")
        << R"({"tool_name":"teamtarnwick.artifact","status":"succeeded","arguments":{"action":"publish_file"},"result":{"ok":true,"artifact":{"status":"published","eventId":"e","filename":"a"}}})"
        << "<none>";
    QTest::newRow("command has none") << R"({"tool_name":"shell","arguments":{"path":"a"}})"
                                      << "<none>";
}

void RunVocabularyTests::targetSummary() {
    QFETCH(QString, block);
    QTEST(text(run::targetSummary(step(block))), "target");
}

void RunVocabularyTests::detailSummary_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("detail");
    QTest::newRow("failed") << R"({"tool_name":"x","status":"failed","result":"boom"})"
                            << "<none>";
    QTest::newRow("command line")
        << R"({"tool_name":"bash","arguments":{"command":"make"},"result":"ok"})"
        << "make";
    QTest::newRow("empty array") << R"({"tool_name":"x","result":[]})"
                                 << "0 条结果";
    QTest::newRow("text trimming to []")
        << R"({"tool_name":"x","result":)" + textResult(u" [] \\n"_s) + "}"
        << "0 条结果";
    QTest::newRow("long [] is text")
        << R"({"tool_name":"x","result":"[])" + QString(600, u' ') + "\"}"
        << "[]" + QString(510, u' ');
    QTest::newRow("output") << R"({"tool_name":"x","result":{"output":"\nfirst\nsecond"}})"
                            << "first";
    QTest::newRow("note without text") << R"({"tool_name":"x","note":"已跳过"})"
                                       << "已跳过";
    QTest::newRow("arguments text fallback") << R"({"tool_name":"x","arguments":"not json"})"
                                             << "not json";
    QTest::newRow("first non-empty fallback decides")
        << R"({"tool_name":"x","arguments":{"title":"","path":"\n","url":"u"}})"
        << "<none>";
    QTest::newRow("preview of an object names the task")
        << R"({"tool_name":"x","arguments":{"task_id":"t9"},"result":{"truncated":true,"preview":"  {\"a\":"}})"
        << "任务 · t9";
    QTest::newRow("preview of an object without task")
        << R"({"tool_name":"x","result":{"truncated":true,"preview":"{"}})"
        << "仅提供结果预览";
    QTest::newRow("preview text")
        << R"({"tool_name":"x","result":{"truncated":true,"preview":"\nhead\ntail"}})"
        << "head";
    QTest::newRow("message sent")
        << R"({"tool_name":"teamtarnwick.message","status":"succeeded","arguments":{"action":"send"},"result":{"ok":true,"messageId":"$m"}})"
        << "已发送到会话";
    QTest::newRow("message dry run")
        << R"({"tool_name":"teamtarnwick.message","status":"succeeded","arguments":{"action":"send"},"result":{"ok":true,"dryRun":true,"messageId":"$m"}})"
        << "<none>";
    QTest::newRow("submitted") << taskCall(uR"({"action":"submit"})"_s,
                                           uR"({"task":{"status":"submitted"}})"_s)
                               << "已提交，待验收";
    QTest::newRow("handed over") << taskCall(uR"({"action":"submit"})"_s,
                                             uR"({"task":{"status":"completed","handoff":{}}})"_s)
                                 << "已提交并交接";
    QTest::newRow("accepted") << taskCall(uR"({"action":"accept"})"_s,
                                          uR"({"review":{"accepted":true}})"_s)
                              << "验收通过";
    QTest::newRow("rework")
        << taskCall(
               uR"({"action":"reject"})"_s,
               uR"({"task":{"review":{"accepted":false}},"mainProjection":"applied","replacementTaskId":"t2"})"_s)
        << "待返工";
    QTest::newRow("rejected") << taskCall(uR"({"action":"reject"})"_s,
                                          uR"({"review":{"accepted":false}})"_s)
                              << "已退回提交";
    QTest::newRow("cancelled") << taskCall(uR"({"action":"cancel"})"_s,
                                           uR"({"task":{"status":"cancelled"}})"_s)
                               << "任务已取消";
    QTest::newRow("task files take the target")
        << taskCall(uR"({"action":"files_list","taskId":"t1"})"_s,
                    uR"({"taskId":"t1","files":[1]})"_s)
        << "1 个文件";
}

void RunVocabularyTests::detailSummary() {
    QFETCH(QString, block);
    QTEST(text(run::detailSummary(step(block))), "detail");
}

void RunVocabularyTests::commandFacts_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("exit");
    QTest::addColumn<QString>("hint");
    QTest::newRow("value fallback")
        << R"({"tool_name":"BASH","arguments":{"value":"pwd"},"result":{"exit_code":0}})"
        << "pwd"
        << "退出码 0"
        << "pwd";
    QTest::newRow("command not text")
        << R"({"tool_name":"bash","arguments":{"command":5,"value":"pwd"}})"
        << "<none>"
        << "<none>"
        << "<none>";
    QTest::newRow("negative code")
        << R"({"tool_name":"shell","arguments":{"command":"x"},"result":{"exit_code":-2}})"
        << "x"
        << "退出码 -2"
        << "x";
    QTest::newRow("fractional code")
        << R"({"tool_name":"shell","arguments":{"command":"x"},"result":{"exit_code":1.5}})"
        << "x"
        << "<none>"
        << "<none>";
    QTest::newRow("code as text")
        << R"({"tool_name":"shell","arguments":{"command":"x"},"result":{"exit_code":"1"}})"
        << "x"
        << "<none>"
        << "<none>";
    QTest::newRow("not a command") << R"({"tool_name":"read","result":{"exit_code":1}})"
                                   << "<none>"
                                   << "<none>"
                                   << "<none>";
    QTest::newRow("preview arguments")
        << R"({"tool_name":"exec","arguments":{"truncated":true,"preview":"ls"},"result":{"exit_code":1}})"
        << "<none>"
        << "退出码 1"
        << "参数仅提供预览";
    QTest::newRow("preview arguments without code")
        << R"({"tool_name":"exec","arguments":{"truncated":true,"preview":"ls"}})"
        << "<none>"
        << "<none>"
        << "<none>";
}

void RunVocabularyTests::commandFacts() {
    QFETCH(QString, block);
    const RunProcess::Step s = step(block);
    QTEST(text(run::commandLine(s)), "command");
    QTEST(text(run::exitLabel(s)), "exit");
    QTEST(text(run::commandSearchHint(s)), "hint");
}

void RunVocabularyTests::resultFacts_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("completed");
    QTest::newRow("image first")
        << R"({"status":"succeeded","result":{"content":[{"type":"image"},{"type":"text","text":"{\"a\":1}"}]}})"
        << R"({"a":1})" << true;
    QTest::newRow("array text")
        << R"({"status":"succeeded","result":{"content":[{"type":"text","text":"[1]"}]}})"
        << "[1]" << false;
    QTest::newRow("not succeeded")
        << R"({"status":"completed","result":{"content":[{"type":"text","text":"{}"}]}})"
        << "{}" << false;
    QTest::newRow("truncated")
        << R"({"status":"succeeded","result":{"truncated":true,"content":[{"type":"text","text":"{}"}]}})"
        << "{}" << false;
    QTest::newRow("first text element without text")
        << R"({"result":{"content":[{"type":"text"},{"type":"text","text":"b"}]}})"
        << "<none>" << false;
    QTest::newRow("string result") << R"({"result":"x"})"
                                   << "<none>" << false;
    const QString large = u"{\\\"a\\\":\\\""_s + QString(5000, u'x') + u"\\\"}"_s;
    QTest::newRow("over 4096 bytes")
        << R"({"status":"succeeded","result":)" + textResult(large) + "}"
        << R"({"a":")" + QString(5000, u'x') + "\"}" << false;
}

void RunVocabularyTests::resultFacts() {
    QFETCH(QString, block);
    QFETCH(bool, completed);
    const RunProcess::Step s = step(block);
    QTEST(text(run::resultText(s)), "result");
    QCOMPARE(run::completedObject(s).has_value(), completed);
}

void RunVocabularyTests::elapsedTexts_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("zero interval falls back")
        << R"({"step_interval_ms":0,"started_at":10,"finished_at":10.5})"
        << "<1ms"
        << "耗时 0.5 ms";
    QTest::newRow("equal start and end") << R"({"started_at":10,"finished_at":10})"
                                         << "<none>"
                                         << "<none>";
    QTest::newRow("estimated")
        << R"({"started_at":1000,"finished_at":2500,"timing_estimated":true})"
        << "≈1.5s"
        << "估算耗时 1500 ms";
    QTest::newRow("just under 100") << R"({"started_at":0.1,"finished_at":100})"
                                    << "99ms"
                                    << "耗时 99.9 ms";
    QTest::newRow("100 ms") << R"({"started_at":1,"finished_at":101})"
                            << "0.1s"
                            << "耗时 100 ms";
    QTest::newRow("interval") << R"({"step_interval_ms":1234,"started_at":1,"finished_at":2})"
                              << "1.2s"
                              << "距上一步结束 1234 ms";
    QTest::newRow("interval as text") << R"({"step_interval_ms":"5"})"
                                      << "<none>"
                                      << "<none>";
}

void RunVocabularyTests::elapsedTexts() {
    QFETCH(QString, block);
    const RunProcess::Step s = step(block);
    QTEST(text(run::elapsedLabel(s)), "label");
    QTEST(text(run::elapsedDetail(s)).section(u'\n', 0, 0), "firstLine");
}

void RunVocabularyTests::elapsedDetailFollowsTheTimingUsed() {
    // The block carries the interval key, but its 0 sends the timing to the call's own times.
    const auto detail = run::elapsedDetail(step(
        uR"({"step_interval_ms":0,"started_at":1700000000000,"finished_at":1700000001250})"_s));
    QVERIFY(detail);
    const QStringList lines = detail->split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), u"耗时 1250 ms"_s);
    const QRegularExpression clock(u"^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"_s);
    QVERIFY(lines.at(1).startsWith(u"开始 "_s));
    QVERIFY(clock.match(lines.at(1).mid(3)).hasMatch());
    QVERIFY(lines.at(2).startsWith(u"结束 "_s));
    QVERIFY(clock.match(lines.at(2).mid(3)).hasMatch());
    QCOMPARE(lines.at(2).right(3), u"250"_s);
}

void RunVocabularyTests::elapsedDetailUsesTheLocale() {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto detail =
        run::elapsedDetail(step(uR"({"started_at":0.25,"finished_at":12345.75})"_s));
    QLocale::setDefault(before);
    QCOMPARE(detail->section(u'\n', 0, 0), u"耗时 12345,5 ms"_s);
}

void RunVocabularyTests::toolText_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("text");
    QTest::newRow("preview") << R"({"truncated":true,"preview":"前 100 字"})" << true
                             << "前 100 字";
    QTest::newRow("not truncated") << R"({"truncated":"true","preview":"p"})" << false
                                   << "{\n    \"preview\": \"p\",\n    \"truncated\": \"true\"\n}";
    QTest::newRow("string") << R"("a/b")" << false << "a/b";
}

void RunVocabularyTests::toolText() {
    QFETCH(QString, value);
    const JSONValue decoded = JSONValue::decode(value.toUtf8());
    QTEST(run::isToolPreview(decoded), "preview");
    QTEST(run::toolText(decoded), "text");
}

void RunVocabularyTests::displaySteps_data() {
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<QString>("revealing");
    QTest::addColumn<QStringList>("rows");
    const QString thinking = uR"({"type":"thinking","content":"想"})"_s;
    const QString tool = uR"({"type":"tool_call","tool_name":"bash"})"_s;
    QTest::newRow("folds into the next tool")
        << QStringList{thinking, tool, thinking, thinking, tool} << QString()
        << QStringList{"1<0", "2", "4<3"};
    QTest::newRow("revealed thinking stays")
        << QStringList{thinking, tool} << "0" << QStringList{"0", "1"};
    QTest::newRow("running thinking stays")
        << QStringList{R"({"type":"thinking","content":"想","status":"running"})", tool}
        << QString() << QStringList{"0", "1"};
    QTest::newRow("failed thinking stays")
        << QStringList{R"({"type":"thinking","content":"想","status":"failed"})", tool} << QString()
        << QStringList{"0", "1"};
    QTest::newRow("empty thinking stays")
        << QStringList{R"({"type":"thinking","content":"","text":"x"})", tool} << QString()
        << QStringList{"0", "1"};
    QTest::newRow("trailing thinking")
        << QStringList{tool, thinking} << QString() << QStringList{"0", "1"};
}

void RunVocabularyTests::displaySteps() {
    QFETCH(QStringList, blocks);
    QFETCH(QString, revealing);
    RunProcess process;
    for (qsizetype i = 0; i < blocks.size(); ++i)
        process.append(step(blocks.at(i), QString::number(i)));
    QStringList rows;
    for (const run::DisplayStep& row : run::displaySteps(
             process, revealing.isEmpty() ? std::nullopt : std::optional<QString>(revealing)))
        rows.append(row.step.id + (row.narration ? u"<"_s + row.narration->id : QString()));
    QTEST(rows, "rows");
}

void RunVocabularyTests::processFacts_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("counts");
    const QString done = uR"({"tool_name":"read","status":"succeeded"})"_s;
    const QString running = uR"({"tool_name":"bash","status":"running"})"_s;
    const QString thinking = uR"({"type":"thinking","content":"想"})"_s;
    QTest::newRow("queued") << "queued" << QStringList{done} << false << "执行过程"
                            << "读取文件"
                            << "1 步 · 1 次工具";
    QTest::newRow("no status, nothing running")
        << QString() << QStringList{thinking, done} << false << "执行过程"
        << "读取文件"
        << "2 步 · 1 次工具";
    QTest::newRow("no status, a step running")
        << QString() << QStringList{running, done} << true << "执行中"
        << "运行命令"
        << "2 步 · 2 次工具";
    QTest::newRow("running status wins")
        << "running" << QStringList{done, thinking} << true << "执行中"
        << "思考摘要"
        << "2 步 · 1 次工具";
    QTest::newRow("stopped") << "stopped" << QStringList{running} << false << "已停止"
                             << "运行命令"
                             << "1 步 · 1 次工具";
    QTest::newRow("no steps") << "completed" << QStringList{} << false << "执行完成"
                              << "工具调用"
                              << "0 步";
}

void RunVocabularyTests::processFacts() {
    QFETCH(QString, status);
    QFETCH(QStringList, blocks);
    RunProcess process;
    if (!status.isEmpty())
        process.status = status;
    for (qsizetype i = 0; i < blocks.size(); ++i)
        process.append(step(blocks.at(i), QString::number(i)));
    QTEST(run::active(process), "active");
    QTEST(run::statusTitle(process), "title");
    QTEST(run::actionTitle(process), "action");
    QTEST(run::compactCounts(process), "counts");
}

QTEST_GUILESS_MAIN(RunVocabularyTests)
