#include "ArtifactSelectionTests.h"

#include "Store/ArtifactSelection.h"

#include <QTest>

#include <functional>

using OptionalKind = std::optional<ArtifactKind>;
using Step = std::function<void(ArtifactSelection&)>;

namespace {

//! "team|project|task", "-" for none.
QString place(const ArtifactSelection& selection) {
    return selection.team + u'|' + selection.project.value_or("-") + u'|' +
           selection.task.value_or("-");
}

} // namespace

void ArtifactSelectionTests::kindByExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<ArtifactKind>("kind");
    QTest::addColumn<QString>("extension");

    QTest::newRow("upper-case document") << "Report.PDF" << ArtifactKind::Document << "pdf";
    QTest::newRow("only the last extension") << "archive.tar.gz" << ArtifactKind::Other << "gz";
    QTest::newRow("no extension") << "Makefile" << ArtifactKind::Other << "";
    QTest::newRow("code") << "a.KT" << ArtifactKind::Code << "kt";
    QTest::newRow("image in a folder") << "out/v1.2/图2.webp" << ArtifactKind::Image << "webp";
    QTest::newRow("a dotted folder is no extension") << "out.d/README" << ArtifactKind::Other << "";
    QTest::newRow("data") << "rows.YML" << ArtifactKind::Data << "yml";
    QTest::newRow("a trailing dot") << "notes." << ArtifactKind::Other << "";
}

void ArtifactSelectionTests::kindByExtension() {
    QFETCH(QString, name);
    QFETCH(ArtifactKind, kind);
    QFETCH(QString, extension);
    QCOMPARE(artifactKind(name), kind);
    QCOMPARE(fileExtension(name), extension);
}

void ArtifactSelectionTests::kindFromLabel_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<OptionalKind>("kind");
    QTest::newRow("图片") << "图片" << OptionalKind(ArtifactKind::Image);
    QTest::newRow("文档") << "文档" << OptionalKind(ArtifactKind::Document);
    QTest::newRow("数据") << "数据" << OptionalKind(ArtifactKind::Data);
    QTest::newRow("代码") << "代码" << OptionalKind(ArtifactKind::Code);
    QTest::newRow("其他") << "其他" << OptionalKind(ArtifactKind::Other);
    QTest::newRow("with a blank") << "图片 " << OptionalKind();
    QTest::newRow("the menu's all") << "全部类型" << OptionalKind();
}

void ArtifactSelectionTests::kindFromLabel() {
    QFETCH(QString, label);
    QFETCH(OptionalKind, kind);
    QCOMPARE(artifactKindFromRawValue(label), kind);
    if (kind)
        QCOMPARE(rawValue(*kind), label);
}

void ArtifactSelectionTests::filterKeeps_data() {
    QTest::addColumn<ArtifactFilter>("filter");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("kept");

    const ArtifactFilter all;
    QTest::newRow("all") << all << "全部类型"
                         << QStringList{"a.png", "b.MD", "c.tar.gz", "Makefile", "d.md"};
    QTest::newRow("category") << ArtifactFilter{ArtifactFilter::Category{ArtifactKind::Document}}
                              << "文档" << QStringList{"b.MD", "d.md"};
    QTest::newRow("other category") << ArtifactFilter{ArtifactFilter::Category{ArtifactKind::Other}}
                                    << "其他" << QStringList{"c.tar.gz", "Makefile"};
    QTest::newRow("suffix") << ArtifactFilter{ArtifactFilter::Suffix{"md"}} << "MD"
                            << QStringList{"b.MD", "d.md"};
    QTest::newRow("suffix of the last extension")
        << ArtifactFilter{ArtifactFilter::Suffix{"gz"}} << "GZ" << QStringList{"c.tar.gz"};
}

void ArtifactSelectionTests::filterKeeps() {
    QFETCH(ArtifactFilter, filter);
    QFETCH(QString, label);
    QFETCH(QStringList, kept);
    QStringList actual;
    for (const QString& name : QStringList{"a.png", "b.MD", "c.tar.gz", "Makefile", "d.md"})
        if (filter.keeps(name))
            actual.append(name);
    QCOMPARE(actual, kept);
    QCOMPARE(filter.label(), label);
}

void ArtifactSelectionTests::levels_data() {
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("place");

    // Every step starts from team dev, project dev/P, task dev/P/T.
    QTest::newRow("the same team keeps the place")
        << Step([](ArtifactSelection& s) { s.chooseTeam("dev"); }) << "dev|dev/P|dev/P/T";
    QTest::newRow("all teams start again")
        << Step([](ArtifactSelection& s) { s.chooseTeam(""); }) << "|-|-";
    QTest::newRow("another team starts again")
        << Step([](ArtifactSelection& s) { s.chooseTeam("ops"); }) << "ops|-|-";
    QTest::newRow("a group row opens its project")
        << Step([](ArtifactSelection& s) { s.openProject("dev/Q"); }) << "dev|dev/Q|-";
    QTest::newRow("a task row opens its task")
        << Step([](ArtifactSelection& s) { s.openTask("dev/P/U"); }) << "dev|dev/P|dev/P/U";
    QTest::newRow("all artifacts") << Step([](ArtifactSelection& s) { s.showAll(); }) << "dev|-|-";
    QTest::newRow("the project crumb")
        << Step([](ArtifactSelection& s) { s.showProject(); }) << "dev|dev/P|-";
}

void ArtifactSelectionTests::levels() {
    QFETCH(Step, step);
    QFETCH(QString, place);
    ArtifactSelection selection;
    QCOMPARE(selection, (ArtifactSelection{"", std::nullopt, std::nullopt, ArtifactFilter{},
                                           TaskBoardFilter::Order::Newest}));
    selection.team = "dev";
    selection.project = "dev/P";
    selection.task = "dev/P/T";
    step(selection);
    QCOMPARE(::place(selection), place);
}

QTEST_GUILESS_MAIN(ArtifactSelectionTests)
