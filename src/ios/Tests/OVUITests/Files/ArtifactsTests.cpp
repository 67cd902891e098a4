/*
 * Checks the rows, groups and texts from which the list of artifacts is made. The functions of
 * Artifacts get all they need as arguments: the board's tasks, the loaded files keyed by task id,
 * and a selection of format, order and project. A task without an entry is reported as still
 * loading, while an entry with no files means loaded and empty. The helpers at the top only
 * shorten the building of these values.
 */
#include "ArtifactsTests.h"

#include "Files/Artifacts.h"

#include <QDateTime>
#include <QTest>

namespace {

using Order = TaskBoardFilter::Order;

// The tests tell files apart by name alone; the source is the same for all of them.
WorkspaceFile file(const QString& name) {
    return {name,         WorkspaceFile::Artifact{"T1", "dev", std::nullopt, std::nullopt},
            std::nullopt, std::nullopt,
            false,        std::nullopt};
}

QList<WorkspaceFile> files(const QStringList& names) {
    QList<WorkspaceFile> result;
    for (const QString& name : names)
        result.append(file(name));
    return result;
}

QStringList names(const QList<WorkspaceFile>& files) {
    QStringList result;
    for (const WorkspaceFile& file : files)
        result.append(file.name);
    return result;
}

// `id` also serves as taskID and, unless a title is given, as the title. Entries are keyed by it.
BoardTask task(const QString& id, const QString& title = {}, std::optional<QString> team = "dev") {
    BoardTask value;
    value.id = id;
    value.taskID = id;
    value.title = title.isEmpty() ? id : title;
    value.teamID = std::move(team);
    return value;
}

// Noon UTC falls on the same calendar day in zones from UTC-12 to just below UTC+12, so a date
// shown in local time keeps the wanted day there.
qint64 day(int month, int day) {
    return QDateTime(QDate(2026, month, day), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
}

// Without a date the entry counts as undated; without an error it counts as loaded in full.
Artifacts::Entry entry(QStringList names, std::optional<qint64> date = {},
                       std::optional<QString> error = {}) {
    return {files(names), date, std::move(error), {}};
}

// `project` stays unset here; a test that needs a selected project sets it afterwards.
ArtifactSelection selection(ArtifactFilter format, Order order = Order::Newest) {
    ArtifactSelection value;
    value.format = std::move(format);
    value.order = order;
    return value;
}

ArtifactFilter category(ArtifactKind kind) {
    return {ArtifactFilter::Category{kind}};
}

ArtifactFilter suffix(const QString& extension) {
    return {ArtifactFilter::Suffix{extension}};
}

} // namespace

void ArtifactsTests::filesFollowTheFormatAndTheNameOrder_data() {
    QTest::addColumn<ArtifactFilter>("format");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("shown");
    // Only the name order sorts the files. The date orders concern tasks and leave files as
    // delivered, which is why img10.png stands before img2.png here and among the images below.
    QTest::newRow("all, delivered order")
        << ArtifactFilter() << int(Order::Newest)
        << QStringList{"img10.png", "b.md", "img2.png", "B.md", "a"};
    // "b.md" and "B.md" compare as equal, so the sort has to be stable: b.md was delivered first
    // and stays first.
    QTest::newRow("by name: numbers by value, equal names keep order")
        << ArtifactFilter() << int(Order::Name)
        << QStringList{"a", "b.md", "B.md", "img2.png", "img10.png"};
    QTest::newRow("images") << category(ArtifactKind::Image) << int(Order::Oldest)
                            << QStringList{"img10.png", "img2.png"};
    QTest::newRow("no extension is other")
        << category(ArtifactKind::Other) << int(Order::Name) << QStringList{"a"};
    QTest::newRow("an extension, any case")
        << suffix("md") << int(Order::Newest) << QStringList{"b.md", "B.md"};
}

void ArtifactsTests::filesFollowTheFormatAndTheNameOrder() {
    QFETCH(ArtifactFilter, format);
    QFETCH(int, order);
    QFETCH(QStringList, shown);
    const BoardTask board = task("t");
    const Artifacts::Entries entries{{"t", entry({"img10.png", "b.md", "img2.png", "B.md", "a"})}};
    QCOMPARE(names(Artifacts::files(board, entries, selection(format, Order(order)))), shown);
    // Numbers count by value after Chinese characters as well: 2 comes before 10, though "1" sorts
    // before "2" as text.
    const Artifacts::Entries chinese{{"t", entry({"图10.png", "图2.png"})}};
    QCOMPARE(names(Artifacts::files(board, chinese, selection(ArtifactFilter(), Order::Name))),
             (QStringList{"图2.png", "图10.png"}));
}

void ArtifactsTests::taskRowsStandInDateThenTitleOrder_data() {
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("ids");
    // Dated tasks come first in both date orders. The undated ones follow by title, and their
    // order does not turn round with the dates.
    QTest::newRow("newest") << int(Order::Newest)
                            << QStringList{"may3", "may1", "t2", "t10", "t10b"};
    QTest::newRow("oldest") << int(Order::Oldest)
                            << QStringList{"may1", "may3", "t2", "t10", "t10b"};
    // By title 任务A stands before 任务B, so may3 precedes may1 whatever their dates; the numbered
    // titles come before both.
    QTest::newRow("name: dates ignored")
        << int(Order::Name) << QStringList{"t2", "t10", "t10b", "may3", "may1"};
}

void ArtifactsTests::taskRowsStandInDateThenTitleOrder() {
    QFETCH(int, order);
    QFETCH(QStringList, ids);
    // Undated 任务2 and 任务10 compare by value; two 任务10 fall back to the ids.
    const QList<BoardTask> tasks{task("t10b", "任务10"), task("may3", "任务A"), task("t2", "任务2"),
                                 task("t10", "任务10"), task("may1", "任务B")};
    // t2 has an entry without a date, t10 and t10b have no entry; all three count as undated. t10b
    // is listed before t10 above, so it is the id that settles their tie, not the input order.
    const Artifacts::Entries entries{
        {"may3", entry({}, day(5, 3))}, {"may1", entry({}, day(5, 1))}, {"t2", entry({})}};
    QStringList sorted;
    for (const BoardTask& row : Artifacts::sorted(tasks, entries, Order(order)))
        sorted.append(row.id);
    QCOMPARE(sorted, ids);
}

void ArtifactsTests::groupsKeepLoadingFailedAndFilledTasks_data() {
    QTest::addColumn<ArtifactFilter>("format");
    QTest::addColumn<std::optional<QString>>("project");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("rows");
    // "nothing" is loaded, has no files and no error, so it is left out even without a format
    // filter.
    QTest::newRow("all") << ArtifactFilter() << std::optional<QString>() << QStringList{"g1", "g2"}
                         << QStringList{"loading", "failed", "filled", "images"};
    // Loading and failed tasks stay although no PDF is known for them. "filled" has only a.md and
    // leaves; "images" leaves too, and its group with it.
    QTest::newRow("pdf: the filled tasks leave, g2 empties")
        << suffix("pdf") << std::optional<QString>() << QStringList{"g1"}
        << QStringList{"loading", "failed"};
    // The selected project keeps its group even without rows. The other group stays as well, so
    // groups() does not narrow the list to the selection.
    QTest::newRow("pdf, g2 selected stays")
        << suffix("pdf") << std::optional<QString>("g2") << QStringList{"g1", "g2"}
        << QStringList{"loading", "failed"};
}

void ArtifactsTests::groupsKeepLoadingFailedAndFilledTasks() {
    QFETCH(ArtifactFilter, format);
    QFETCH(std::optional<QString>, project);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, rows);
    BoardTask loading = task("loading");
    // This task has declared files but no entry, which makes it the loading one.
    loading.projectFiles = files({"x.md"});
    const QList<TaskBoardListing::Group> projects{
        {"g1", "项目一", std::nullopt, {loading, task("failed"), task("filled"), task("nothing")}},
        {"g2", "项目二", std::nullopt, {task("images")}}};
    // An error without any files is enough to keep the task listed.
    const Artifacts::Entries entries{{"failed", entry({}, {}, QStringLiteral("文件目录 · x"))},
                                     {"filled", entry({"a.md"})},
                                     {"nothing", entry({})},
                                     {"images", entry({"a.png"})}};
    ArtifactSelection chosen = selection(format);
    chosen.project = project;
    QStringList shownGroups;
    QStringList shownRows;
    for (const TaskBoardListing::Group& group : Artifacts::groups(projects, entries, chosen)) {
        shownGroups.append(group.id);
        for (const BoardTask& row : group.rows)
            shownRows.append(row.id);
    }
    QCOMPARE(shownGroups, groups);
    QCOMPARE(shownRows, rows);
}

void ArtifactsTests::subtitlesTellLoadingFailureOrTheFileCount() {
    // "failed" has a file and a date besides its error, which shows that the failure text takes
    // precedence over the count.
    const Artifacts::Entries entries{{"failed", entry({"a.md"}, day(5, 3), "x")},
                                     {"dated", entry({"a.md", "b.png"}, day(5, 3))},
                                     {"undated", entry({"a.md"})}};
    const ArtifactSelection all = selection(ArtifactFilter());
    QCOMPARE(Artifacts::detail(task("loading"), entries, all), QStringLiteral("加载中…"));
    QCOMPARE(Artifacts::detail(task("failed"), entries, all), QStringLiteral("部分产物加载失败"));
    QCOMPARE(Artifacts::detail(task("undated"), entries, all), QStringLiteral("1 个文件"));
    QVERIFY(
        Artifacts::detail(task("dated"), entries, all).startsWith(QStringLiteral("2 个文件 · ")));
    // The form of the date is left open. The 3 can only come from the day, since the count before
    // it is 2.
    QVERIFY(Artifacts::detail(task("dated"), entries, all).contains(QStringLiteral("3")));
    // The count follows the selected format: of a.md and b.png only the second is an image.
    // section() cuts off the date behind the separator.
    QCOMPARE(Artifacts::detail(task("dated"), entries, selection(category(ArtifactKind::Image)))
                 .section(QStringLiteral(" · "), 0, 0),
             QStringLiteral("1 个文件"));
}

void ArtifactsTests::extensionsComeOnlyFromLoadedNamesWithOne() {
    BoardTask declared = task("declared");
    declared.projectFiles = files({"plan.docx"});
    const QList<BoardTask> tasks{declared, task("a"), task("b")};
    // Declared files do not count: plan.docx yields no extension while nothing is loaded.
    QCOMPARE(Artifacts::extensions(tasks, {}), QStringList());
    // A name without an extension adds nothing, so it alone leaves the submenu out.
    QCOMPARE(Artifacts::extensions(tasks, {{"a", entry({"Makefile"})}}), QStringList());
    // Only the last suffix is used, in lower case, once and sorted: Report.PDF and b.pdf together
    // give "pdf", x.tar.gz gives "gz". The entry "other" belongs to none of the tasks, so its zip
    // is ignored.
    const Artifacts::Entries entries{{"a", entry({"Report.PDF", "x.tar.gz", "Makefile"})},
                                     {"b", entry({"a.md", "b.pdf"})},
                                     {"other", entry({"z.zip"})}};
    QCOMPARE(Artifacts::extensions(tasks, entries), (QStringList{"gz", "md", "pdf"}));
}

void ArtifactsTests::theEmptyLineSaysWhyThereIsNothing_data() {
    QTest::addColumn<std::optional<QString>>("boardError");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("noTasks");
    QTest::addColumn<ArtifactFilter>("format");
    QTest::addColumn<QString>("text");
    const std::optional<QString> none;
    // The board's error goes before everything else, here even before the loading text.
    QTest::newRow("board failure") << std::optional<QString>("没有查看任务的权限") << true << true
                                   << ArtifactFilter() << "没有查看任务的权限";
    QTest::newRow("loading, no tasks") << none << true << true << ArtifactFilter() << "正在加载…";
    // The loading text needs both conditions: with tasks on the board the line reads the same as
    // after loading.
    QTest::newRow("loading with tasks") << none << true << false << ArtifactFilter() << "暂无产物";
    QTest::newRow("loaded") << none << false << true << ArtifactFilter() << "暂无产物";
    // With a format chosen the line speaks of no match instead of no artifacts.
    QTest::newRow("filtered") << none << false << true << suffix("md") << "暂无匹配的产物";
}

void ArtifactsTests::theEmptyLineSaysWhyThereIsNothing() {
    QFETCH(std::optional<QString>, boardError);
    QFETCH(bool, loading);
    QFETCH(bool, noTasks);
    QFETCH(ArtifactFilter, format);
    QFETCH(QString, text);
    QCOMPARE(Artifacts::empty(boardError, loading, noTasks, format), text);
}

void ArtifactsTests::theKeyChangesWithMembersStatusDeclaredFilesAndRetry() {
    const QList<BoardTask> board{task("a"), task("b", {}, std::nullopt), task("c", {}, "ops")};
    // Without a team all three tasks remain, including b, which has none; "ops" keeps only c.
    QCOMPARE(Artifacts::tasks(board, QString()).size(), 3);
    QCOMPARE(Artifacts::tasks(board, "ops").size(), 1);
    // The second argument is the retry count. Equal input has to give an equal key, or the
    // comparisons below would prove nothing.
    const QList<Artifacts::Revision> key = Artifacts::revision(board, 0);
    QCOMPARE(Artifacts::revision(board, 0), key);
    // The title is not part of the key, so a rename leaves it equal.
    BoardTask renamed = board.first();
    renamed.title = QStringLiteral("新标题");
    QCOMPARE(Artifacts::revision({renamed, board.at(1), board.at(2)}, 0), key);
    BoardTask moved = board.first();
    moved.status = QStringLiteral("completed");
    QVERIFY(Artifacts::revision({moved, board.at(1), board.at(2)}, 0) != key);
    BoardTask declared = board.first();
    // A newly declared file changes the key even though no entry has been loaded for it.
    declared.projectFiles = files({"a.md"});
    QVERIFY(Artifacts::revision({declared, board.at(1), board.at(2)}, 0) != key);
    // The order of the tasks counts too: the same three in another order give a different key.
    QVERIFY(Artifacts::revision({board.at(1), board.at(0), board.at(2)}, 0) != key);
    QVERIFY(Artifacts::revision(board, 1) != key);
    // An empty board gives equal keys for any two retry counts tried here, so a retry shows in the
    // key only when there are tasks.
    QCOMPARE(Artifacts::revision({}, 1), Artifacts::revision({}, 0));
}

QTEST_GUILESS_MAIN(ArtifactsTests)
