/*
 * Checks the models that turn message contents, page items, task records and team references into
 * files, deliveries and review reports. Small helpers build the JSON, messages and teams, and the
 * data-driven tests state for each row whether the input is accepted and what is read from it. The
 * reference tests also run the other way: they write files as a payload or readable list and
 * expect the same files back.
 */
#include "FileModelTests.h"

#include "Room/ChatMessage.h"
#include "Tasks/Dashboard.h"
#include "Tasks/Delivery.h"
#include "Tasks/Models.h"
#include "Tasks/Team.h"
#include "Tasks/Workspace.h"

#include <QTest>

using OptionalName = std::optional<QString>;
using OptionalSize = std::optional<qint64>;
using OptionalReport = std::optional<ReviewReport>;

namespace {

// The text must be a valid JSON object, since the result is dereferenced unchecked.
JSONObject object(const QByteArray& json) {
    return *JSONValue::decode(json).object();
}

ChatMessage message(const QByteArray& content, QString body = "b") {
    ChatMessage result;
    result.id = "$e";
    result.body = body;
    result.content = object(content);
    return result;
}

// "dev" has a separate team name and "ops" has none, so their files lie under teams/研发/shared/ and
// teams/ops/shared/. The reference tests depend on this difference.
QList<Team> teams() {
    return {decodeJSON<Team>(R"({"name":"dev","teamName":"研发"})"),
            decodeJSON<Team>(R"({"name":"ops"})")};
}

// The file's key is the root followed by the components joined with slashes: {"d", "a.md"} gives
// teams/研发/shared/d/a.md.
TeamFile devFile(QStringList components, std::optional<qint64> size = {}) {
    return {"dev", "teams/研发/shared/", components, false, size};
}

// Leaves "name" out when it is null, so the default gives an element without that member. A name
// of another type, such as 3, is inserted as it is.
JSONObject element(QString key, JSONValue name = JSONValue(), QString owner = "dev") {
    JSONObject result{{"key", key},
                      {"workspace", JSONObject{{"kind", "team"}, {"ownerName", owner}}}};
    if (!name.isNull())
        result.insert("name", name);
    return result;
}

} // namespace

// An empty "name" means that the message has no attachment at all, so that one column states both
// the verdict and the expected name.
void FileModelTests::readsAttachments_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("body");
    QTest::addColumn<OptionalName>("name");
    QTest::addColumn<OptionalSize>("size");
    QTest::newRow("file name and whole size")
        << QByteArray(R"({"url":"mxc://h/1","filename":"a.pdf","info":{"size":12.0}})") << "b"
        << OptionalName("a.pdf") << OptionalSize(12);
    // Without a filename, the artifact's name comes before the body "b". A size of 12.5 is no
    // whole number of bytes and is left out, while 12.0 above reads as 12.
    QTest::newRow("delivery name, fractional size")
        << QByteArray(R"({"url":"mxc://h/1","info":{"size":12.5},
            "org.orvanta.task_artifact":{"name":"r.md"}})")
        << "b" << OptionalName("r.md") << OptionalSize();
    // Neither ".." nor "a/b" can serve as a file name, so the generic name is expected. The size
    // is the text "12", not a number, and is not converted.
    QTest::newRow("unsafe body") << QByteArray(R"({"url":"mxc://h/1","info":{"size":"12"}})")
                                 << ".." << OptionalName("附件") << OptionalSize();
    QTest::newRow("slash in body")
        << QByteArray(R"({"url":"mxc://h/1"})") << "a/b" << OptionalName("附件") << OptionalSize();
    // Only an mxc address makes an attachment; a web link does not, even with a filename.
    QTest::newRow("web link") << QByteArray(R"({"url":"https://h/1","filename":"a"})") << "b"
                              << OptionalName() << OptionalSize();
}

void FileModelTests::readsAttachments() {
    QFETCH(QByteArray, content);
    QFETCH(QString, body);
    QFETCH(OptionalName, name);
    QFETCH(OptionalSize, size);
    const auto file = messageAttachment(message(content, body));
    // Presence is compared first, so the dereferences below run only when both optionals hold a
    // value.
    QCOMPARE(file.has_value(), name.has_value());
    if (!file)
        return;
    QCOMPARE(file->name, *name);
    QCOMPARE(file->size, size);
    QCOMPARE(file->path(), QStringList());
    QCOMPARE(std::get<WorkspaceFile::Matrix>(file->source).uri, QString("mxc://h/1"));
    // These contents have no image msgtype, so the same message must not be read as an image.
    QCOMPARE(messageImageURI(message(content, body)), std::nullopt);
}

// The leading "files" is dropped, the last part becomes the name and the parts between become the
// folder: files/x/y/b.txt gives b.txt in {x, y}. A path with another root, no name, an empty part
// or ".." gives no file.
void FileModelTests::readsPersonalPageItems_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<OptionalName>("name");
    QTest::addColumn<QStringList>("folder");
    QTest::newRow("top level") << "files/b.txt" << OptionalName("b.txt") << QStringList();
    QTest::newRow("nested") << "files/x/y/b.txt" << OptionalName("b.txt") << QStringList{"x", "y"};
    QTest::newRow("just files") << "files" << OptionalName() << QStringList();
    QTest::newRow("other root") << "docs/b.txt" << OptionalName() << QStringList();
    QTest::newRow("double slash") << "files//b.txt" << OptionalName() << QStringList();
    QTest::newRow("dot dot") << "files/../b.txt" << OptionalName() << QStringList();
}

void FileModelTests::readsPersonalPageItems() {
    QFETCH(QString, path);
    QFETCH(OptionalName, name);
    QFETCH(QStringList, folder);
    const auto file = FilePage::Item{path, 4}.file("ann");
    QCOMPARE(file.has_value(), name.has_value());
    if (!file)
        return;
    QCOMPARE(file->name, *name);
    QCOMPARE(std::get<WorkspaceFile::Personal>(file->source).folder, folder);
    QCOMPARE(file->size, OptionalSize(4));
}

void FileModelTests::choosesOutputFiles() {
    // The report appears both as the result and among the deliverables, so four paths make three
    // files.
    const auto detail = decodeJSON<Workflow::Detail>(R"({"task_id":"T",
        "result_path":"shared/tasks/T/workspace/report.md",
        "deliverables":["shared/tasks/T/notes.md","shared/projects/P/notes.md",
                        "shared/tasks/T/workspace/report.md"]})");
    BoardTask task;
    task.taskID = "T";
    task.teamID = "dev";
    task.projectFiles = detail.outputs("P", task.teamID);
    QCOMPARE(task.projectFiles.size(), 3);
    // The repeated a1 entry counts once and the input is left out. The report.md of task U remains
    // as a file of its own, because it belongs to a different task than the declared report.
    const auto artifacts = decodeJSON<QList<Artifact>>(R"([
        {"name":"report.md","artifactId":"a1"},
        {"name":"report.md","artifactId":"a1"},
        {"name":"input.md","kind":"input"},
        {"name":"notes.md","artifactId":"a2","taskId":"T"},
        {"name":"report.md","taskId":"U"}])");
    const QList<WorkspaceFile> files = task.outputFiles(artifacts, std::nullopt);
    QStringList seen;
    // Marks each name, so one list comparison covers order, result and origin: "*" is the task's
    // result and "@project" a project file.
    for (const WorkspaceFile& file : files)
        seen.append(file.name + (file.isResult ? "*" : "") + (file.project ? "@project" : ""));
    // The artifacts replace the task's declared files of the same name, never project files.
    QCOMPARE(seen, (QStringList{"report.md*", "notes.md", "report.md", "notes.md@project"}));
}

void FileModelTests::recognisesDeliveries_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<QString>("caption");
    // A delivery as it should be: the last part of the artifact's name, r.md, equals the filename.
    // The rejected rows below, except the plain text one, change one detail of a copy.
    const QByteArray file =
        R"({"msgtype":"m.file","url":"mxc://h/1","filename":"r.md",
            "org.orvanta.task_artifact":{"kind":"output","taskId":"T","name":"out/r.md"}})";
    // A body that repeats the path or the file name says nothing new, so its caption is empty;
    // other text is kept.
    QTest::newRow("delivery, body is the path") << file << "out/r.md" << true << "";
    QTest::newRow("body is the name") << file << "r.md" << true << "";
    QTest::newRow("own caption") << file << "看看" << true << "看看";
    QTest::newRow("image") << QByteArray(file).replace("m.file", "m.image") << "x" << false << "x";
    QTest::newRow("not output") << QByteArray(file).replace("output", "input") << "x" << false
                                << "x";
    QTest::newRow("empty task") << QByteArray(file).replace(R"("T")", R"("")") << "x" << false
                                << "x";
    // Only the artifact's name changes here. Its last part, s.md, no longer equals the filename
    // r.md, so the message is no delivery and its body is shown in full.
    QTest::newRow("other name") << QByteArray(file).replace("out/r.md", "out/s.md") << "out/s.md"
                                << false << "out/s.md";
    QTest::newRow("no file") << QByteArray(R"({"msgtype":"m.text"})") << "hi" << false << "hi";
}

void FileModelTests::recognisesDeliveries() {
    QFETCH(QByteArray, content);
    QFETCH(QString, body);
    QFETCH(bool, delivered);
    QFETCH(QString, caption);
    const ChatMessage chat = message(content, body);
    QCOMPARE(messageDelivery(chat).has_value(), delivered);
    QCOMPARE(captionOrText(chat), caption);
}

void FileModelTests::resolvesDeliveries() {
    // Room ids occur both bare and with a "room:" prefix, and both spellings must match "!r". E
    // names its main task, F does not, and D is recorded twice.
    const auto records = decodeJSON<TaskIndex>(R"({"tasks":[
        {"task_id":"M","team_id":"dev","room_id":"room:!r"},
        {"task_id":"E","task_kind":"execution","main_task_id":"M","team_id":"dev","room_id":"!r"},
        {"task_id":"F","task_kind":"execution","team_id":"dev","room_id":"!r"},
        {"task_id":"D","room_id":"!r"},{"task_id":"D","room_id":"room:!r"}]})")
                             .tasks.value();
    BoardTask main;
    main.taskID = "M";
    main.teamID = "dev";
    main.roomID = "!r";
    // Same task id and room as main but no team, so a match on those two alone could not tell them
    // apart.
    BoardTask teamless = main;
    teamless.teamID = std::nullopt;
    const QList<BoardTask> tasks{main, teamless};

    // The result pairs the board task with an optional node. M is itself a main task and has no
    // node, whereas E leads to M with "E" as the node.
    const auto top = TaskDelivery{"M", "a.md"}.resolve("!r", records, tasks);
    QVERIFY(top && top->first.teamID == main.teamID && !top->second);
    const auto node = TaskDelivery{"E", "a.md"}.resolve("!r", records, tasks);
    QVERIFY(node && node->second == std::optional<QString>("E"));
    // An execution without a main task has no board task to go to, so it resolves to nothing.
    const TaskDelivery unplaced{"F", "a.md"};
    QVERIFY(!unplaced.resolve("!r", records, tasks));
    const TaskDelivery twice{"D", "a.md"};
    QVERIFY(!twice.resolve("!r", records, tasks));
    // The task exists, but a delivery seen in another room must not reach it.
    const TaskDelivery elsewhere{"M", "a.md"};
    QVERIFY(!elsewhere.resolve("!other", records, tasks));
}

void FileModelTests::readsReviewReports_data() {
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<bool>("valid");
    // The issue is valid in itself, so the rows that use it fail only because of their round or
    // verdict. The round must be a number of at least 1, and the verdict is case-sensitive.
    const QByteArray issue = R"({"id":"i","severity":"blocker"})";
    QTest::newRow("round 1") << R"({"round":1,"verdict":"pass","issues":[)" + issue + "]}" << true;
    QTest::newRow("round 0") << R"({"round":0,"verdict":"pass","issues":[)" + issue + "]}" << false;
    QTest::newRow("round as text")
        << R"({"round":"1","verdict":"pass","issues":[)" + issue + "]}" << false;
    QTest::newRow("capital verdict")
        << R"({"round":1,"verdict":"PASS","issues":[)" + issue + "]}" << false;
    // None of the four counts: one has an empty id, one the severity "major", one no severity and
    // one nothing at all. A report whose issues are all dropped is itself rejected.
    QTest::newRow("only invalid issues")
        << QByteArray(R"({"round":1,"verdict":"blocked","issues":[{"id":"","severity":"blocker"},
            {"id":"x","severity":"major"},{"id":"y"},{}]})")
        << false;
}

void FileModelTests::readsReviewReports() {
    QFETCH(QByteArray, report);
    QFETCH(bool, valid);
    QCOMPARE(ReviewReport::read(object(report)).has_value(), valid);
}

void FileModelTests::buildsRepairTexts() {
    // Four issues leave two. The first "a" is dropped for its severity, so the second is the one
    // kept, and the third is a duplicate of it. An anchor of 7 is no text, so the id takes its
    // place.
    const auto report = ReviewReport::read(object(R"({"round":2,"verdict":"revision_needed",
        "title":"","issues":[{"id":"a","severity":"major"},{"id":"a","severity":"suggestion",
        "anchor":7},{"id":"a","severity":"blocker"},{"id":"b","severity":"blocker",
        "anchor":"main.cpp:3","repro":"运行","owner_node":"N1"}]})"));
    QVERIFY(report);
    QCOMPARE(report->title, QString("审查报告"));
    QCOMPARE(report->verdict, QString("需修订"));
    QCOMPARE(report->issues.size(), 2);
    QCOMPARE(report->issues[0].severity, QString("建议"));
    QCOMPARE(report->issues[0].anchor, QString("a"));
    QCOMPARE(report->blockers(), 1);
    // With no issue selected, or only unknown ids, there is nothing to repair and so no text.
    QCOMPARE(report->repairText({}, "$e"), std::nullopt);
    QCOMPARE(report->repairText({"zz"}, "$e"), std::nullopt);
    // The numbering follows the report's order. The repro and node lines appear only for the issue
    // that has them, so the first takes one line and the second three.
    QCOMPARE(*report->repairText({"a", "b"}, "$e"),
             QString("【修复派单 · 第 2 轮】\n请处理以下 2 个审查问题（原报告事件 $e）：\n\n"
                     "1. [建议] a\n2. [阻断] main.cpp:3\n   复现：运行\n   责任节点：N1"));
    // A fractional round keeps its fraction in the label and is not rounded.
    ReviewReport half = *report;
    half.round = 1.5;
    QCOMPARE(half.roundLabel(), QString("第 1.5 轮"));
}

void FileModelTests::writesAndReadsFileReferences() {
    // 25 files exceed the limit of 20 references. The quotes in the names test the escaping, and
    // only the first file has a size, so the payload is checked with and without that member.
    QList<TeamFile> files;
    for (int i = 0; i < 25; ++i)
        files.append(devFile({"d", QString("f%1 \"q\".md").arg(i)},
                             i == 0 ? OptionalSize(5) : std::nullopt));
    const JSONValue payload = TeamFile::payload(files);
    QCOMPARE(payload.object()->value("refs").array()->size(), 20);
    QCOMPARE(*payload.object()->value("refs").array()->first().object(),
             (JSONObject{{"key", "teams/研发/shared/d/f0 \"q\".md"},
                         {"name", "f0 \"q\".md"},
                         {"workspace", JSONObject{{"kind", "team"}, {"ownerName", "dev"}}},
                         {"size", 5}}));
    // Reading back gives the first 20 files in order, sizes included, and writing those again
    // gives an equal payload.
    const QList<TeamFile> back = TeamFile::references(payload, teams());
    QCOMPARE(back, files.mid(0, 20));
    QCOMPARE(TeamFile::payload(back), payload);
    // The bare array is accepted as well as the object that wraps it in "refs".
    QCOMPARE(TeamFile::references(*payload.object()->value("refs").array(), teams()), back);
    QCOMPARE(TeamFile::payload({}), JSONValue(JSONObject{{"refs", JSONArray()}}));

    // The readable list alone reads back the same files, byte for byte.
    const QString body = TeamFile::body("", files.mid(0, 3));
    // An empty text is replaced by a line that counts the files, so the message does not start
    // with the list.
    QVERIFY(body.startsWith("引用 3 个工作空间文件\n\n引用的工作空间文件"));
    QVERIFY(body.contains("- 文件名：\"f1 \\\"q\\\".md\"；团队工作空间 "
                          "\"dev\"；文件键：\"teams/研发/shared/d/f1 \\\"q\\\".md\""));
    // Empty content forces the references to be read from the body.
    ChatMessage received = message("{}", body);
    // The readable list carries no sizes, so the first file comes back without its 5.
    QList<TeamFile> unsized = files.mid(0, 3);
    unsized[0].size = std::nullopt;
    QCOMPARE(TeamFile::references(received, teams()), unsized);
    // The count line is removed together with the list, which gives back the empty text.
    QCOMPARE(TeamFile::displayBody(body, unsized), QString());
}

void FileModelTests::readsReferenceElements_data() {
    QTest::addColumn<JSONObject>("element");
    QTest::addColumn<bool>("accepted");
    const QString root = "teams/研发/shared/";
    QTest::newRow("plain") << element(root + "a.md") << true;
    QTest::newRow("matching name") << element(root + "d/a.md", "a.md") << true;
    // A name may be missing, but when present it must be the last part of the key. The number in
    // the next row is refused, not treated as missing.
    QTest::newRow("other name") << element(root + "a.md", "b.md") << false;
    QTest::newRow("numeric name") << element(root + "a.md", 3) << false;
    QTest::newRow("folder") << element(root + "d/") << false;
    QTest::newRow("double slash") << element(root + "d//a.md") << false;
    QTest::newRow("dot dot") << element(root + "../a.md") << false;
    QTest::newRow("line feed") << element(root + "a\n.md") << false;
    // The key must use the team name 研发 while the owner must be "dev"; swapping them, here or in
    // the next row, is refused.
    QTest::newRow("key under the name") << element("teams/dev/shared/a.md") << false;
    QTest::newRow("unknown team") << element(root + "a.md", JSONValue(), "研发") << false;
    // The 16 characters of the root do not count towards the limit, so a key of 272 UTF-16 units
    // passes and one of 273 does not.
    QTest::newRow("256 units") << element(root + QString(256, 'x')) << true;
    QTest::newRow("257 units") << element(root + QString(257, 'x')) << false;
    QTest::newRow("teamless root") << element("teams/ops/shared/a.md", JSONValue(), "ops") << true;
    // The key is valid for the team, so the refusal comes from the workspace kind alone.
    JSONObject workspaceKind = element(root + "a.md");
    workspaceKind.insert("workspace", JSONObject{{"kind", "workspace"}, {"ownerName", "dev"}});
    QTest::newRow("workspace kind") << workspaceKind << false;
}

void FileModelTests::readsReferenceElements() {
    QFETCH(JSONObject, element);
    QFETCH(bool, accepted);
    // References that fail a check are left out without an error, so the verdict shows in the size
    // of the list.
    QCOMPARE(TeamFile::references(JSONValue(JSONArray{element}), teams()).size(), accepted ? 1 : 0);
}

void FileModelTests::readsTheReadableList_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("count");
    const QList<TeamFile> two{devFile({"a.md"}), devFile({"b.md"})};
    const QString good = TeamFile::body("看一下", two);
    QTest::newRow("well formed") << good << 2;
    // The list must end the body; a single line feed after it makes it ordinary text.
    QTest::newRow("text after the list") << good + "\n" << 0;
    // The name no longer fits its key, and one bad line voids the whole list: the count is 0, not
    // 1.
    QTest::newRow("wrong name value")
        << QString(good).replace("文件名：\"a.md\"", "文件名：\"x.md\"") << 0;
    // Two lists follow each other and only the last is read, which gives 2 files and not 3.
    QTest::newRow("earlier heading ignored")
        << TeamFile::body("x", {devFile({"c.md"})}) + good << 2;
    QList<TeamFile> many;
    for (int i = 0; i < 21; ++i)
        many.append(devFile({QString("f%1").arg(i)}));
    // The 21st line is added by hand in the format that body() writes, so it must change along
    // with that format. Too many lines void the list instead of cutting it to 20.
    QString tooMany = TeamFile::body("x", many.mid(0, 20));
    tooMany += "\n- 文件名：\"f20\"；团队工作空间 \"dev\"；文件键：\"teams/研发/shared/f20\"";
    QTest::newRow("21 lines") << tooMany << 0;
}

void FileModelTests::readsTheReadableList() {
    QFETCH(QString, body);
    QFETCH(int, count);
    QCOMPARE(TeamFile::references(message("{}", body), teams()).size(), count);
}

void FileModelTests::showsBodiesWithoutTheList() {
    const QList<TeamFile> refs{devFile({"a.md"})};
    // Text made only of spaces comes back unchanged.
    QCOMPARE(TeamFile::displayBody(TeamFile::body("  ", refs), refs), QString("  "));
    // The list is removed only when it stands at the very end and matches the given files. After
    // an added line feed, or with other files, the body is shown whole, so no text is lost.
    QCOMPARE(TeamFile::displayBody(TeamFile::body("hi", refs) + "\n", refs),
             TeamFile::body("hi", refs) + "\n");
    QCOMPARE(TeamFile::displayBody(TeamFile::body("hi", refs), {devFile({"b.md"})}),
             TeamFile::body("hi", refs));
    // Without files, neither a heading nor a count line is added.
    QCOMPARE(TeamFile::body("hi", {}), QString("hi"));
}

QTEST_GUILESS_MAIN(FileModelTests)
