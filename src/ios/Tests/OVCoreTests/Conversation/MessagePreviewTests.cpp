/*
 * Drives the functions that reduce a chat message to short preview text: its first visible line,
 * its excerpt, its one-line list summary and the plain text of its Markdown. A _data slot fills a
 * table of inputs and expected results, and Qt Test then runs the slot of the same name once for
 * each row. Excerpt and summary rows hold event content as JSON, which the message helper turns
 * into a ChatMessage so that body and content agree.
 */
#include "MessagePreviewTests.h"

#include "Conversation/MessagePreview.h"
#include "Room/ChatMessage.h"
#include "Text/MarkdownText.h"
#include "JSON/JSONDecoding.h"

#include <QTest>

using Line = std::optional<QString>;

namespace {

// The body is copied from the content's own "body" string and is empty when that is absent or not
// a string. The content must be valid JSON with an object at the top, since the decoded result is
// dereferenced directly.
ChatMessage message(const QByteArray& content) {
    const auto decoded = JSONValue::decode(content);
    JSONObject object = *decoded.object();
    // These values are positional, so their order has to follow the fields of ChatMessage.
    return {"$m",  "@bot:x", 1000,  object.value("body").string().value_or(QString()), "$m", 1000,
            false, {},       object};
}

} // namespace

void MessagePreviewTests::summaryLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Line>("line");
    QTest::newRow("one line") << "你好" << Line("你好");
    QTest::newRow("leading empty lines") << "\n\r\n\n第二行\n第三行" << Line("第二行");
    QTest::newRow("not trimmed") << "  缩进 \nx" << Line("  缩进 ");
    // Breaks other than a newline end or skip a line too: here U+2028 ends the first line after 甲,
    // and below U+0085, vertical tab and form feed are skipped.
    QTest::newRow("line separator") << QStringLiteral("甲\u2028乙") << Line("甲");
    QTest::newRow("next line") << QStringLiteral("\u0085乙") << Line("乙");
    QTest::newRow("vertical tab and form feed") << "\v\f丙" << Line("丙");
    QTest::newRow("empty") << "" << Line();
    QTest::newRow("only breaks") << "\n\r\n\u2029" << Line();
    // The 512 newlines use up the whole limit, so the text behind them is not reached and there is
    // no line.
    QTest::newRow("beyond 512 characters")
        << QString(512, u'\n') + QStringLiteral("看不到") << Line();
    QTest::newRow("cut at 512") << QString(600, u'字') << Line(QString(512, u'字'));
}

void MessagePreviewTests::summaryLine() {
    QFETCH(QString, text);
    // The leading :: is needed because inside the class this name means the slot, which takes no
    // argument.
    QTEST(::summaryLine(text), "line");
}

void MessagePreviewTests::summaryLineCountsUserPerceivedCharacters() {
    // A flag is two code points (four UTF-16 units) but one character.
    const QString flag = QStringLiteral("🇨🇳");
    QString text;
    for (int i = 0; i < 600; ++i)
        text += flag;
    // 512 flags of four units make 2048 units; a limit counted in UTF-16 units would keep only 128
    // flags.
    QCOMPARE(::summaryLine(text)->size(), 512 * flag.size());
    // A carriage return and line feed is one character: 511 of them leave one more for text.
    QString breaks;
    for (int i = 0; i < 511; ++i)
        breaks += QStringLiteral("\r\n");
    // 甲 is character 512 and 乙 falls outside. Counted in units, the breaks alone would take 1022
    // and no line would be found.
    QCOMPARE(::summaryLine(breaks + QStringLiteral("甲乙")), Line("甲"));
}

// The execution, file and run rows carry a body as well, so they show which source wins over it.
void MessagePreviewTests::excerpt_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("excerpt");
    QTest::newRow("failed execution")
        << QByteArray(R"({"body": "随便什么", "com.orvanta.execution": {"status": "failed"}})")
        << "执行失败";
    // An unknown status word still hides the body behind a general label, while a status that is
    // not a string, as in the next row, leaves the body in place.
    QTest::newRow("unknown execution status")
        << QByteArray(R"({"body": "排队", "com.orvanta.execution": {"status": "queued"}})")
        << "执行状态";
    QTest::newRow("execution without status word")
        << QByteArray(R"({"body": "正文", "com.orvanta.execution": {"status": 3}})") << "正文";
    QTest::newRow("file")
        << QByteArray(
               R"({"msgtype": "m.file", "body": "请看", "filename": "报告.pdf", "url": "mxc://h/a"})")
        << "报告.pdf";
    // The thinking block is passed over and the first text block wins over both the later one and
    // the body.
    QTest::newRow("first text block")
        << QByteArray(R"({"body": "正文", "org.orvanta.run": {"version": "1", "blocks": [
               {"type": "thinking", "text": "想"}, {"type": "text", "text": "块一"},
               {"type": "text", "text": "块二"}]}})")
        << "块一";
    QTest::newRow("text block without text")
        << QByteArray(R"({"body": "正文", "org.orvanta.run": {"version": "1", "blocks": [
               {"type": "text", "text": 5}]}})")
        << "正文";
    // With nothing else in the body the link's label is the excerpt; with text before it, as in
    // the next row, the link and the space before it go. The x delimiter is needed because the
    // link ends in )" and would close a plain raw string.
    QTest::newRow("only a task link")
        << QByteArray(
               R"x({"body": "[查看任务](#workbench/tasks/t1/collaboration?room=%21r%3Ah)"})x")
        << "查看任务";
    QTest::newRow("text before a task link")
        << QByteArray(
               R"x({"body": "已创建任务 [查看任务](#workbench/tasks/t1/collaboration?room=%21r%3Ah)"})x")
        << "已创建任务";
    // Text before the marker is kept and everything from the marker on is dropped. With no such
    // text, the next row falls back to a fixed label.
    QTest::newRow("secure-input request")
        << QByteArray(
               R"({"body": "请提供密钥。\n\n[secure_input:3f9a1c7e5b2d4f6081a9c3e5d7f90b12]\n\n安全输入请求\n用于连接模型服务。"})")
        << "请提供密钥。";
    QTest::newRow("secure-input marker alone")
        << QByteArray(R"({"body": "[secure_input:3f9a1c7e5b2d4f6081a9c3e5d7f90b12]"})")
        << "安全输入";
    // An excerpt keeps its Markdown marks, unlike the list summary below.
    QTest::newRow("plain") << QByteArray(R"({"body": "**你好**"})") << "**你好**";
}

void MessagePreviewTests::excerpt() {
    QFETCH(QByteArray, content);
    QTEST(messageExcerpt(message(content)), "excerpt");
}

void MessagePreviewTests::listSummary_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("summary");
    QTest::newRow("bold first line") << QByteArray(R"({"body": "**完成**\n细节"})") << "完成";
    QTest::newRow("first non-empty line")
        << QByteArray(R"({"body": "\n\n# 标题\n正文"})") << "标题";
    QTest::newRow("empty body") << QByteArray(R"({"body": ""})") << "查看消息";
    // A line of one space is not empty, so it is returned as it is and the fallback text is not
    // used.
    QTest::newRow("only line breaks") << QByteArray(R"({"body": "\n \n"})") << " ";
    // A body that differs from the file name is a caption and wins over the name; excerpt gives
    // the name for the same kind of content.
    QTest::newRow("file with caption")
        << QByteArray(
               R"({"msgtype": "m.file", "body": "请看 *这份*", "filename": "报告.pdf", "url": "mxc://h/a"})")
        << "请看 这份";
    QTest::newRow("file without caption")
        << QByteArray(
               R"({"msgtype": "m.file", "body": "报告.pdf", "filename": "报告.pdf", "url": "mxc://h/a"})")
        << "报告.pdf";
    QTest::newRow("link label") << QByteArray(
                                       R"({"body": "见 [文档](https://example.com) 与 `代码`"})")
                                << "见 文档 与 代码";
    // Three dashes are a Markdown rule with no text of its own, so the raw line is kept instead of
    // an empty summary.
    QTest::newRow("rule keeps the line") << QByteArray(R"({"body": "---"})") << "---";
    QTest::newRow("list item") << QByteArray(R"({"body": "- 第一项"})") << "第一项";
    QTest::newRow("execution status")
        << QByteArray(R"({"body": "**x**", "com.orvanta.execution": {"status": "running"}})")
        << "执行中";
}

void MessagePreviewTests::listSummary() {
    QFETCH(QByteArray, content);
    QTEST(::listSummary(message(content)), "summary");
}

void MessagePreviewTests::markdownPlainText_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("plain");
    QTest::newRow("escapes and entities") << R"(\*不是强调\* &amp; &lt;)"
                                          << "*不是强调* & <";
    QTest::newRow("image alt") << "![示意图](a.png)"
                               << "示意图";
    QTest::newRow("quote and heading") << "> ## 引用"
                                       << "引用";
    QTest::newRow("nested emphasis") << "***粗斜*** _斜_"
                                     << "粗斜 斜";
    // Four leading spaces make a code block in Markdown; its text is kept without the indent.
    QTest::newRow("indented code") << "    代码行"
                                   << "代码行";
}

void MessagePreviewTests::markdownPlainText() {
    QFETCH(QString, markdown);
    QTEST(::markdownPlainText(markdown).value_or(QString()), "plain");
}

QTEST_GUILESS_MAIN(MessagePreviewTests)
