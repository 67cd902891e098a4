/*
 * Checks how a workspace file turns into a request path, a query and a local file name, and which
 * names are acceptable at all. The kind of source held by the file, Personal, Matrix or Artifact,
 * selects the rules, and for artifacts a project changes them again. The expected values are path
 * segments and query pairs before any URL encoding, so Chinese text and slashes appear here as
 * they are.
 */
#include "WorkspaceTests.h"

#include "Tasks/Workspace.h"

#include <QTest>

namespace {

using Query = QMap<QString, QString>;
using ArtifactSource = WorkspaceFile::Artifact;

// Fills the fields by position and leaves the optional ones empty and the flag false; a test that
// needs project, declaredPath or isResult sets it afterwards. Reordering the struct's fields would
// break this.
WorkspaceFile file(QString name, WorkspaceFile::Source source) {
    return {std::move(name), std::move(source), std::nullopt, std::nullopt, false, std::nullopt};
}

} // namespace

void WorkspaceTests::safeNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    // Only the exact names "." and ".." are refused; further dots or letters make an ordinary
    // name.
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("dot dot letter") << "..a" << true;
    QTest::newRow("space") << " " << true;
    QTest::newRow("chinese") << "报告 终稿.pdf" << true;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    // The NUL is added as a QChar because a C string literal would end at it and the test would
    // see just "a".
    QTest::newRow("nul") << QString("a") + QChar(u'\0') + "b" << false;
    // UTF-8 has no lone surrogate: the server would store the name as "\uFFFD.txt".
    QTest::newRow("lone high surrogate") << QString(QChar(0xD83D)) + ".txt" << false;
    QTest::newRow("lone low surrogate") << "a" + QString(QChar(0xDE00)) << false;
    // Both halves are present but in the wrong order, so checking that each has a neighbour is not
    // enough. D83D followed by DE00 is U+1F600, the emoji in the next row.
    QTest::newRow("reversed pair") << QString(QChar(0xDE00)) + QChar(0xD83D) << false;
    QTest::newRow("whole pair") << QStringLiteral("笑😀.txt") << true;
}

void WorkspaceTests::safeNames() {
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(WorkspaceFile::safeName(name), safe);
}

void WorkspaceTests::requestPathsAndQueries_data() {
    QTest::addColumn<WorkspaceFile>("file");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<Query>("query");
    QTest::newRow("personal, no folder")
        << file("a.txt", WorkspaceFile::Personal{"alice", {}})
        << QStringList{"humans", "alice", "files", "a.txt"} << Query{};
    QTest::newRow("personal in folders")
        << file("a.txt", WorkspaceFile::Personal{"alice", {"聊天附件", "x"}})
        << QStringList{"humans", "alice", "files", "聊天附件", "x", "a.txt"} << Query{};
    // A Matrix file is addressed by its mxc URI, so it has no path segments and no query.
    QTest::newRow("matrix") << file("a.png", WorkspaceFile::Matrix{"mxc://h/m"}) << QStringList{}
                            << Query{};
    // With an artifact id the name is not sent; id and version identify the file.
    QTest::newRow("artifact by id and version")
        << file("d/a.md", ArtifactSource{"t1", QString("alpha"), QString("art"), QString("3")})
        << QStringList{"tasks", "t1", "files"}
        << Query{{"team", "alpha"}, {"artifactId", "art"}, {"version", "3"}};
    // Empty strings count as absent, so team, artifactId and version vanish and the name takes
    // over, its slash kept in the query value.
    QTest::newRow("artifact by name, empty id, version and team")
        << file("d/a.md", ArtifactSource{"t1", QString(""), QString(""), QString("")})
        << QStringList{"tasks", "t1", "files"} << Query{{"name", "d/a.md"}};
    auto declared = file("docs/p.md", ArtifactSource{"t1", QString("alpha"), {}, {}});
    // Setting a project moves the request from the tasks path to the projects path and sends the
    // declared path instead of the name.
    declared.project = "p1";
    declared.declaredPath = "shared/projects/p1/docs/p.md";
    QTest::newRow("project artifact")
        << declared << QStringList{"projects", "p1", "tasks", "t1", "artifact"}
        << Query{{"team", "alpha"}, {"path", "shared/projects/p1/docs/p.md"}};
    // Each variant is a copy of the one before, so the declared path is still set here and
    // isResult alone must keep it out of the query.
    auto result = declared;
    result.isResult = true;
    QTest::newRow("project result")
        << result << QStringList{"projects", "p1", "tasks", "t1", "artifact"}
        << Query{{"team", "alpha"}};
    auto teamless = result;
    std::get<ArtifactSource>(teamless.source).team = std::nullopt;
    QTest::newRow("project result without team")
        << teamless << QStringList{"projects", "p1", "tasks", "t1", "artifact"} << Query{};
}

void WorkspaceTests::requestPathsAndQueries() {
    QFETCH(WorkspaceFile, file);
    QFETCH(QStringList, path);
    // The alias is needed because the comma in QMap<QString, QString> would split the macro's
    // arguments.
    QFETCH(Query, query);
    QCOMPARE(file.path(), path);
    QCOMPARE(file.query(), query);
}

void WorkspaceTests::localNames_data() {
    QTest::addColumn<WorkspaceFile>("file");
    QTest::addColumn<std::optional<QString>>("local");
    const ArtifactSource artifact{"t", {}, {}, {}};
    // An artifact name may hold folders, and its last segment becomes the local name.
    QTest::newRow("artifact in a folder")
        << file("out/report.md", artifact) << std::optional<QString>("report.md");
    // The last segment r.md would do, but the empty one between the slashes is not a valid name,
    // so there is no local name.
    QTest::newRow("artifact with double slash")
        << file("out//r.md", artifact) << std::optional<QString>();
    QTest::newRow("artifact with dot dot") << file("../r.md", artifact) << std::optional<QString>();
    QTest::newRow("artifact empty") << file("", artifact) << std::optional<QString>();
    QTest::newRow("personal") << file("a b.txt", WorkspaceFile::Personal{"o", {}})
                              << std::optional<QString>("a b.txt");
    // Personal names are not split: a slash makes the whole name unusable instead of yielding
    // b.txt.
    QTest::newRow("personal with slash")
        << file("a/b.txt", WorkspaceFile::Personal{"o", {}}) << std::optional<QString>();
    QTest::newRow("matrix dot dot")
        << file("..", WorkspaceFile::Matrix{"mxc://h/m"}) << std::optional<QString>();
}

void WorkspaceTests::localNames() {
    QFETCH(WorkspaceFile, file);
    // An empty optional means that no local name can be given, which differs from an empty string.
    QFETCH(std::optional<QString>, local);
    QCOMPARE(file.localName(), local);
}

QTEST_GUILESS_MAIN(WorkspaceTests)
