/*
 * Checks what a BrowserFile, holding either a workspace file or a team file, reports as its path,
 * shown name, source, equality and hash, and how FileRowViewModel turns it into row texts. The
 * helpers below fix the owner, task or address, so that a table row states only what matters to
 * it. Files are plain values here: no store or deployment takes part. Team visibility is checked
 * apart, as it also depends on the list of teams.
 */
#include "BrowserFileTests.h"

#include "Files/BrowserFile.h"
#include "Files/FileRowViewModel.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {

// Saved files are named with this UUID, a hyphen and the real name. Where the prefix is hidden,
// "0f8fad5b-…-方案.md" is shown as "方案.md".
const QString savedUuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// Folders are listed from the outermost inwards, and an empty list means the personal root.
BrowserFile personal(QStringList folder, QString name) {
    return BrowserFile::workspace({std::move(name),
                                   WorkspaceFile::Personal{"zhangwei", std::move(folder)},
                                   std::nullopt, std::nullopt, false, std::nullopt});
}

// The result flag and the size are set after the braces. Without a size argument the size is
// unknown, which is not the same as 0.
BrowserFile artifact(QString name, bool result = false, std::optional<qint64> size = {}) {
    WorkspaceFile file{std::move(name), WorkspaceFile::Artifact{"task-7", "dev", {}, {}},
                       std::nullopt,    std::nullopt,
                       false,           std::nullopt};
    file.isResult = result;
    file.size = size;
    return BrowserFile::workspace(file);
}

// Each attachment gets the same address, so two of them are equal exactly when their name and size
// are.
BrowserFile attachment(QString name, std::optional<qint64> size = {}) {
    WorkspaceFile file{std::move(name), WorkspaceFile::Matrix{"mxc://orvanta.local/a"},
                       std::nullopt,    std::nullopt,
                       false,           std::nullopt};
    file.size = size;
    return BrowserFile::workspace(file);
}

// The last component is the file's name and those before it are its folders. The team is "dev",
// while the root is made from the team name 研发.
BrowserFile teamFile(QStringList components, std::optional<qint64> size = {}) {
    return BrowserFile::team(
        {"dev", TeamFile::rootFor("研发"), std::move(components), false, size});
}

Team team(QString name, std::optional<QString> teamName) {
    Team value;
    value.name = std::move(name);
    value.teamName = std::move(teamName);
    return value;
}

} // namespace

void BrowserFileTests::namesPathsAndSources_data() {
    QTest::addColumn<BrowserFile>("file");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("source");
    // Four rows use this name and differ only in the folder. The prefix is hidden directly inside
    // 聊天附件 or 任务文件, but stays in 资料 and one level deeper. path() keeps it in all four.
    const QString saved = savedUuid + "-方案.md";
    QTest::newRow("saved chat attachment")
        << personal({"聊天附件"}, saved) << QStringList{"聊天附件", saved} << "方案.md"
        << "个人文件 / 聊天附件";
    QTest::newRow("saved task file")
        << personal({"任务文件"}, saved) << QStringList{"任务文件", saved} << "方案.md"
        << "个人文件 / 任务文件";
    QTest::newRow("same name in another folder")
        << personal({"资料"}, saved) << QStringList{"资料", saved} << saved << "个人文件 / 资料";
    QTest::newRow("one level deeper")
        << personal({"聊天附件", "旧"}, saved) << QStringList{"聊天附件", "旧", saved} << saved
        << "个人文件 / 聊天附件 / 旧";
    QTest::newRow("personal root") << personal({}, "a.txt") << QStringList{"a.txt"} << "a.txt"
                                   << "个人文件";
    // Attachments and artifacts stand in no folder, so their path is empty, while the shown name
    // and the source are still filled.
    QTest::newRow("chat attachment") << attachment("图.png") << QStringList{} << "图.png"
                                     << "会话附件";
    QTest::newRow("task artifact") << artifact("out/report.md") << QStringList{} << "out/report.md"
                                   << "任务 / task-7";
    // The source is the team followed by the folders, without the file's name: 设计, 稿, a.pdf gives
    // "dev / 设计 / 稿".
    QTest::newRow("team file in a folder")
        << teamFile({"设计", "稿", "a.pdf"}) << QStringList{"设计", "稿", "a.pdf"} << "a.pdf"
        << "dev / 设计 / 稿";
    QTest::newRow("team file at the root") << teamFile({"a.pdf"}) << QStringList{"a.pdf"} << "a.pdf"
                                           << "dev";
    // The override would show "报告exe.pdf" as "报告fdp.exe".
    QTest::newRow("chat attachment turning its name around")
        << attachment("报告\u202Efdp.exe") << QStringList{} << "报告fdp.exe"
        << "会话附件";
    // Only the shown name loses U+2067 and U+2069; path() returns the components unchanged.
    QTest::newRow("team file turning its name around")
        << teamFile({"\u2067a.pdf\u2069"}) << QStringList{"\u2067a.pdf\u2069"} << "a.pdf"
        << "dev";
}

void BrowserFileTests::namesPathsAndSources() {
    QFETCH(BrowserFile, file);
    QFETCH(QStringList, path);
    QFETCH(QString, displayName);
    QFETCH(QString, source);
    QCOMPARE(file.path(), path);
    QCOMPARE(file.displayName(), displayName);
    QCOMPARE(file.source(), source);
}

void BrowserFileTests::teamFilesAreVisibleInTheirOwnTeamsArea_data() {
    QTest::addColumn<TeamFile>("file");
    QTest::addColumn<QList<Team>>("teams");
    QTest::addColumn<bool>("visible");
    // The two files differ only in their root, one made from the team name and one from the name.
    // A file is visible when a single team matches both its team and its root: dev with 运营 fails
    // on the root, ops with 研发 fails on the team.
    const TeamFile named{"dev", TeamFile::rootFor("研发"), {"a.pdf"}, false, {}};
    const TeamFile plain{"dev", TeamFile::rootFor("dev"), {"a.pdf"}, false, {}};
    QTest::newRow("area under the team name") << named << QList{team("dev", "研发")} << true;
    QTest::newRow("no teams") << named << QList<Team>{} << false;
    QTest::newRow("another team's area") << named << QList{team("dev", "运营")} << false;
    QTest::newRow("another team of that area") << named << QList{team("ops", "研发")} << false;
    // An empty and an absent team name are treated alike: the root is then made from "dev".
    QTest::newRow("empty team name uses the name") << plain << QList{team("dev", "")} << true;
    QTest::newRow("absent team name uses the name")
        << plain << QList{team("dev", std::nullopt)} << true;
    // The first team does not match, so the search has to go on past it.
    QTest::newRow("second team matches")
        << named << QList{team("ops", "运营"), team("dev", "研发")} << true;
}

void BrowserFileTests::teamFilesAreVisibleInTheirOwnTeamsArea() {
    QFETCH(TeamFile, file);
    QFETCH(QList<Team>, teams);
    QFETCH(bool, visible);
    QCOMPARE(isVisible(file, teams), visible);
}

// An unknown size differs from a size of 3. The last check shows that the two sorts of file differ
// although both are shown as a.pdf, so the shown name cannot serve as identity.
void BrowserFileTests::aWorkspaceFileAndATeamFileNeverCompareEqual() {
    QCOMPARE(attachment("a.pdf"), attachment("a.pdf"));
    QVERIFY(attachment("a.pdf") != attachment("a.pdf", 3));
    QVERIFY(attachment("a.pdf") != teamFile({"a.pdf"}));
    QCOMPARE(attachment("a.pdf").displayName(), teamFile({"a.pdf"}).displayName());
}

void BrowserFileTests::equalFilesHashAlikeAndEveryFieldCounts() {
    // Both sides are built separately, so the hash has to come from the contents. Without equal
    // hashes for equal files, the set below would not find its members.
    QCOMPARE(qHash(attachment("a.pdf", 3)), qHash(attachment("a.pdf", 3)));
    QCOMPARE(qHash(teamFile({"x", "a.pdf"})), qHash(teamFile({"x", "a.pdf"})));
    // Seven files go in and the last repeats the first, so 6 remain. Size, folder, result flag and
    // sort of file each keep two of them apart.
    QSet<BrowserFile> files{attachment("a.pdf"),        attachment("a.pdf", 3),
                            teamFile({"a.pdf"}),        teamFile({"x", "a.pdf"}),
                            artifact("a.pdf", true, 3), artifact("a.pdf", false, 3),
                            attachment("a.pdf")};
    QCOMPARE(files.size(), 6);
    QVERIFY(files.contains(artifact("a.pdf", true, 3)));
}

// The five items are team, result mark, badge, size and origin, with an empty string for each one
// that does not apply.
void BrowserFileTests::rowShowsItsMetadataInOrder_data() {
    QTest::addColumn<BrowserFile>("file");
    QTest::addColumn<bool>("showOrigin");
    QTest::addColumn<QStringList>("items");
    // The badge comes from the part after the last dot, so a.tar.gz gives GZ, and 2048 / 1024
    // gives 2 KB.
    QTest::newRow("team file: team first")
        << teamFile({"a.tar.gz"}, 2048) << false << QStringList{"dev", "", "GZ", "2 KB", ""};
    QTest::newRow("result file") << artifact("报告.MD", true, 38) << false
                                 << QStringList{"", "结果文件", "MD", "38 字节", ""};
    // An unknown size gives no text rather than zero bytes, and a name without a dot gives no
    // badge.
    QTest::newRow("no size, no dot")
        << attachment("Makefile") << false << QStringList{"", "", "", "", ""};
    // The origin is set for every row of the table, so only showOrigin decides whether its text
    // appears.
    QTest::newRow("origin shown") << attachment("a.pdf") << true
                                  << QStringList{"", "", "PDF", "", "设计节点"};
}

void BrowserFileTests::rowShowsItsMetadataInOrder() {
    QFETCH(BrowserFile, file);
    QFETCH(bool, showOrigin);
    QFETCH(QStringList, items);
    FileRowViewModel row;
    QSignalSpy changed(&row, &FileRowViewModel::changed);
    row.setFile(file);
    row.setOrigin("设计节点");
    row.setShowOrigin(showOrigin);
    QCOMPARE((QStringList{row.teamText(), row.resultText(), row.badge(), row.sizeText(),
                          row.originText()}),
             items);
    // origin() keeps its value even while originText() is empty.
    QCOMPARE(row.origin(), QStringLiteral("设计节点"));
    // Setting equal values again must not emit changed. The count so far is remembered instead of
    // a fixed number, as it does not matter how often the first calls announced.
    const qsizetype announced = changed.count();
    row.setFile(file);
    row.setOrigin("设计节点");
    QCOMPARE(changed.count(), announced);
}

QTEST_MAIN(BrowserFileTests)
