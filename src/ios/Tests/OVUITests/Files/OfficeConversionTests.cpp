#include "OfficeConversionTests.h"

#include "Files/DocumentConversionViewModel.h"
#include "Files/OfficeConversion.h"
#include "Support/ZipSupport.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPdfDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <signal.h>

namespace {

//! A document alone in its folder, as a preview copy is.
QString documentIn(const QTemporaryDir& folder, const QString& name,
                   const QList<zipsupport::Entry>& entries) {
    const QString path = folder.filePath(name);
    return zipsupport::write(path, entries) ? path : QString();
}

int pagesOf(const QString& pdf) {
    QPdfDocument document;
    return document.load(pdf) == QPdfDocument::Error::None ? document.pageCount() : 0;
}

//! A stand-in sandbox that leaves a child behind and writes "its id, the child's, its session".
QString leavingAChild(const QTemporaryDir& folder) {
    const QString path = folder.filePath("sandbox");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\nsleep 600 &\n"
                 "echo \"$$ $! $(cut -d' ' -f6 /proc/$$/stat)\" > \"$0.ids.new\"\n"
                 "mv \"$0.ids.new\" \"$0.ids\"\nwait\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QList<qint64> idsOf(const QString& sandbox) {
    QFile file(sandbox + ".ids");
    QList<qint64> ids;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& id : file.readAll().simplified().split(' '))
            ids << id.toLongLong();
    return ids;
}

//! Waits, bounded by wall time, for the stand-in to write its ids without running the event
//! loop: no time-out of the conversion can fire before its child is there.
bool childStartedBeforeAnyEvent(const QString& sandbox) {
    const QDeadlineTimer bound(std::chrono::seconds(60));
    while (idsOf(sandbox).size() != 3 && !bound.hasExpired())
        QThread::msleep(5);
    return idsOf(sandbox).size() == 3;
}

//! An ended process that waits to be reaped counts as gone.
bool running(qint64 process) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state < line.size() && line.at(state) != 'Z';
}

} // namespace

void OfficeConversionTests::theOfficeRunsConfined() {
    const QStringList arguments =
        OfficeConversion().arguments("/cache/x/报告.docx", "/cache/x/converted");
    for (const char* flag : {"--unshare-all", "--die-with-parent"})
        QVERIFY(arguments.contains(flag));
    // The document goes in read-only; the one writable place is the output folder.
    const qsizetype input = arguments.indexOf("/cache/x/报告.docx");
    QCOMPARE(arguments.at(input - 1), QStringLiteral("--ro-bind"));
    QCOMPARE(arguments.at(input + 1), QStringLiteral("/input/报告.docx"));
    QCOMPARE(arguments.count("--bind"), 1);
    const qsizetype output = arguments.indexOf("--bind");
    QCOMPARE(arguments.at(output + 1), QStringLiteral("/cache/x/converted"));
    QCOMPARE(arguments.at(output + 2), QStringLiteral("/output"));
    // The home the office sees is a fresh one in memory.
    QVERIFY(arguments.join(' ').contains("--tmpfs /home --setenv HOME /home/office"));
    QVERIFY(arguments.contains("-env:UserInstallation=file:///tmp/profile"));
    QCOMPARE(arguments.last(), QStringLiteral("/input/报告.docx"));
}

void OfficeConversionTests::withoutTheToolsNothingConverts_data() {
    QTest::addColumn<QString>("sandbox");
    QTest::addColumn<QString>("office");
    QTest::addColumn<QString>("failure");
    QTest::newRow("no sandbox") << "orvanta-no-such-sandbox"
                                << "sh"
                                << "预览此格式需要 bubblewrap，请安装 Debian 软件包 bubblewrap。";
    QTest::newRow("no office")
        << "sh"
        << "orvanta-no-such-office"
        << "预览此格式需要 LibreOffice，请安装 Debian 软件包 libreoffice-writer-nogui、"
           "libreoffice-calc-nogui 和 libreoffice-impress-nogui。";
    QTest::newRow("neither") << "orvanta-no-such-sandbox"
                             << "orvanta-no-such-office"
                             << "预览此格式需要 LibreOffice 和 bubblewrap，请安装 Debian 软件包 "
                                "libreoffice-writer-nogui、libreoffice-calc-nogui、"
                                "libreoffice-impress-nogui 和 bubblewrap。";
}

void OfficeConversionTests::withoutTheToolsNothingConverts() {
    QFETCH(QString, sandbox);
    QFETCH(QString, office);
    QFETCH(QString, failure);
    QTemporaryDir folder;
    const QString document = documentIn(folder, "a.docx", zipsupport::document("正文"));
    const OfficeConversion missing({sandbox, office});
    QVERIFY(!missing.available());
    QVERIFY(!awaitTask(missing.toPDF(document, {})));

    DocumentConversionViewModel model;
    model.setConversion(missing);
    model.setUrl(QUrl::fromLocalFile(document));
    QTRY_VERIFY(!model.converting());
    QCOMPARE(model.failureText(), failure);
    QVERIFY(!model.converted());
}

void OfficeConversionTests::aFailedConversionWithTheToolsCannotShowTheFormat() {
    QTemporaryDir folder;
    const QString document = documentIn(folder, "a.docx", zipsupport::document("正文"));
    DocumentConversionViewModel model;
    // "false" stands in for a sandbox that refuses the document.
    model.setConversion(OfficeConversion({"false", "sh"}));
    model.setUrl(QUrl::fromLocalFile(document));
    QTRY_VERIFY(!model.converting());
    QCOMPARE(model.failureText(), QStringLiteral("此格式无法预览。"));
}

void OfficeConversionTests::anEndedConversionLeavesNothingRunning_data() {
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("stopped by the caller") << true << 600'000;
    // Due at once, it fires only when the event loop runs again: after the stand-in's child.
    QTest::newRow("past its time-out") << false << 1;
}

void OfficeConversionTests::anEndedConversionLeavesNothingRunning() {
    QFETCH(bool, stopped);
    QFETCH(int, timeoutMs);
    QTemporaryDir folder;
    const QString document = documentIn(folder, "a.docx", zipsupport::document("x"));
    const QString sandbox = leavingAChild(folder);
    const OfficeConversion conversion({sandbox, "sh"}, std::chrono::milliseconds(timeoutMs));
    std::stop_source stop;
    QCoro::Task<std::optional<QString>> converting = conversion.toPDF(document, stop.get_token());
    QVERIFY(childStartedBeforeAnyEvent(sandbox));
    if (stopped)
        stop.request_stop();
    QVERIFY(!awaitTask(std::move(converting)));
    const QList<qint64> ids = idsOf(sandbox);
    QCOMPARE(ids.size(), 3);
    const auto cleanUp = qScopeGuard([&ids] { ::kill(static_cast<pid_t>(ids.at(1)), SIGKILL); });
    QTRY_VERIFY(!running(ids.at(1)));
    // The sandbox leads a session of its own, away from any terminal of the app.
    QCOMPARE(ids.at(2), ids.at(0));
}

void OfficeConversionTests::aDocumentConvertsInTheSandbox() {
    REQUIRE_INSTALLED(OfficeConversion().available(), "LibreOffice or bubblewrap");
    QTemporaryDir folder;
    const QString document = documentIn(folder, "周报.docx", zipsupport::document("本周进展"));
    const std::optional<QString> pdf = awaitTask(OfficeConversion().toPDF(document, {}));
    QVERIFY(pdf);
    QCOMPARE(QFileInfo(*pdf).path(), folder.filePath("converted"));
    QVERIFY(pagesOf(*pdf) >= 1);
}

void OfficeConversionTests::aConversionPastItsTimeOutGivesNothing() {
    REQUIRE_INSTALLED(OfficeConversion().available(), "LibreOffice or bubblewrap");
    QTemporaryDir folder;
    const QString document = documentIn(folder, "a.docx", zipsupport::document("x"));
    const OfficeConversion hurried(OfficeConversion::installed(), std::chrono::milliseconds(1));
    QVERIFY(!awaitTask(hurried.toPDF(document, {})));
    // The next conversion has its turn.
    QVERIFY(awaitTask(OfficeConversion().toPDF(document, {})));
}

void OfficeConversionTests::aPresentationThatConvertsNeedsNoCopy() {
    REQUIRE_INSTALLED(OfficeConversion().available(), "LibreOffice or bubblewrap");
    QTemporaryDir folder;
    // The office reads what it can; a deck it converts is shown as it is, with no note.
    const QString path = folder.filePath("deck.pptx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a presentation");
    file.close();
    DocumentConversionViewModel model;
    model.setSlides(true);
    model.setUrl(QUrl::fromLocalFile(path));
    QVERIFY(model.converting());
    QCOMPARE(model.progressText(), QStringLiteral("正在转换文档…"));
    QTRY_VERIFY_WITH_TIMEOUT(!model.converting(), 120000);
    QVERIFY(model.converted());
    QCOMPARE(model.failureText(), QString());
    QCOMPARE(model.note(), QString());
    QVERIFY(pagesOf(model.pdfUrl().toLocalFile()) >= 1);
}

QTEST_MAIN(OfficeConversionTests)
