#include "OfficeConversionTests.h"

#include "Files/DocumentConversionViewModel.h"
#include "Files/OfficeConversion.h"
#include "Support/ZipSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

void OfficeConversionTests::theOfficeRunsConfined() {
    const QStringList arguments =
        OfficeConversion().arguments("/cache/x/报告.docx", "/cache/x/converted");
    for (const char* flag : {"--unshare-all", "--die-with-parent", "--new-session"})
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

void OfficeConversionTests::withoutTheToolsNothingConverts() {
    QTemporaryDir folder;
    const QString document = documentIn(folder, "a.docx", zipsupport::document("正文"));
    const OfficeConversion missing({"orvanta-no-such-sandbox", "soffice"});
    QVERIFY(!missing.available());
    QVERIFY(!awaitTask(missing.toPDF(document, {})));

    DocumentConversionViewModel model;
    model.setConversion(missing);
    model.setUrl(QUrl::fromLocalFile(document));
    QTRY_VERIFY(!model.converting());
    QCOMPARE(model.failureText(), QStringLiteral("此格式无法预览。"));
    QVERIFY(!model.converted());
}

void OfficeConversionTests::aDocumentConvertsInTheSandbox() {
    if (!OfficeConversion().available())
        QSKIP("LibreOffice or bubblewrap is not installed");
    QTemporaryDir folder;
    const QString document = documentIn(folder, "周报.docx", zipsupport::document("本周进展"));
    const std::optional<QString> pdf = awaitTask(OfficeConversion().toPDF(document, {}));
    QVERIFY(pdf);
    QCOMPARE(QFileInfo(*pdf).path(), folder.filePath("converted"));
    QVERIFY(pagesOf(*pdf) >= 1);
}

void OfficeConversionTests::aConversionPastItsTimeOutGivesNothing() {
    if (!OfficeConversion().available())
        QSKIP("LibreOffice or bubblewrap is not installed");
    QTemporaryDir folder;
    const QString document = documentIn(folder, "a.docx", zipsupport::document("x"));
    const OfficeConversion hurried(OfficeConversion::installed(), std::chrono::milliseconds(1));
    QVERIFY(!awaitTask(hurried.toPDF(document, {})));
    // The next conversion has its turn.
    QVERIFY(awaitTask(OfficeConversion().toPDF(document, {})));
}

void OfficeConversionTests::aPresentationThatConvertsNeedsNoCopy() {
    if (!OfficeConversion().available())
        QSKIP("LibreOffice or bubblewrap is not installed");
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
