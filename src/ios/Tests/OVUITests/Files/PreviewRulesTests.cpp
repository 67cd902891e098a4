/*
 * Checks the free functions of PreviewRules against tables of expected answers: extension, size
 * limit, source set, kind, tabs, text style and size label. Each slot ending in _data fills typed
 * columns, and Qt Test then calls the slot of the same name once per row, which fetches its values
 * by column name and compares. The fetched variable therefore has to carry the column's exact name
 * and type. Rows share no state, so they can be added or reordered freely.
 */
#include "PreviewRulesTests.h"

#include "Files/PreviewRules.h"

#include <QTest>

using PreviewRules::Kind;
using PreviewRules::TextStyle;

// The rows settle which dot counts. Only the last one does, so "archive.tar.Gz" gives "gz", and a
// dot before the last slash belongs to a folder, so "v1.2/README" gives nothing. A leading dot is
// treated like any other, which makes ".profile" the extension "profile".
void PreviewRulesTests::extensionIsTheLastDotOfTheLastComponentLowerCased_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::newRow("plain") << "report.pdf"
                           << "pdf";
    QTest::newRow("capitals") << "NOTES.MD"
                              << "md";
    QTest::newRow("several dots") << "archive.tar.Gz"
                                  << "gz";
    QTest::newRow("no dot") << "Makefile"
                            << "";
    QTest::newRow("trailing dot") << "name."
                                  << "";
    QTest::newRow("dot in a folder only") << "v1.2/README"
                                          << "";
    QTest::newRow("folder and file") << "out.d/deck.PPTX"
                                     << "pptx";
    QTest::newRow("hidden file") << ".profile"
                                 << "profile";
    QTest::newRow("chinese name") << "登录页视觉稿.pdf"
                                  << "pdf";
}

void PreviewRulesTests::extensionIsTheLastDotOfTheLastComponentLowerCased() {
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(PreviewRules::extension(name), extension);
}

// Limits are inclusive: a file of exactly the limit passes and one more byte fails. An unknown or
// missing extension falls under the same 5 MiB as docx and md, while pdf, ppt and pptx get 50 MiB.
void PreviewRulesTests::limitsHoldAtTheirSizeAndNotOneByteMore_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("within");
    QTest::addColumn<int>("mib");
    // Both limits are binary: 5 × 1024 × 1024 = 5,242,880 and 50 × 1024 × 1024 = 52,428,800 bytes.
    const qint64 small = 5'242'880;
    const qint64 large = 52'428'800;
    QTest::newRow("docx at 5 MiB") << "docx" << small << true << 5;
    QTest::newRow("docx one byte over") << "docx" << small + 1 << false << 5;
    QTest::newRow("no extension over") << "" << small + 1 << false << 5;
    QTest::newRow("md over") << "md" << small + 1 << false << 5;
    QTest::newRow("pdf at 50 MiB") << "pdf" << large << true << 50;
    QTest::newRow("pdf one byte over") << "pdf" << large + 1 << false << 50;
    QTest::newRow("ppt at 50 MiB") << "ppt" << large << true << 50;
    QTest::newRow("pptx one byte over") << "pptx" << large + 1 << false << 50;
    // 6 MiB lies above the small limit and below the large one, so this row passes only if pdf
    // really has the larger. The LL suffix matters because Qt Test checks each value's type
    // against its column, and a plain int is not a qint64.
    QTest::newRow("pdf at 6 MiB") << "pdf" << 6 * 1024 * 1024LL << true << 50;
    QTest::newRow("empty file") << "txt" << qint64(0) << true << 5;
}

void PreviewRulesTests::limitsHoldAtTheirSizeAndNotOneByteMore() {
    QFETCH(QString, extension);
    QFETCH(qint64, size);
    QFETCH(bool, within);
    QFETCH(int, mib);
    QCOMPARE(PreviewRules::withinLimit(extension, size), within);
    QCOMPARE(PreviewRules::limitMiB(extension), mib);
}

void PreviewRulesTests::sourceTextIsReadForTheTwentyExtensionsOnly_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("source");
    // Twenty names, matching the count the test compares with; an extension added to the rules has
    // to be added here and counted there.
    for (const char* extension :
         {"md", "markdown", "txt", "html", "htm", "json", "yaml", "yml", "py",    "swift",
          "js", "ts",       "log", "csv",  "tsv", "sh",   "go",   "xml", "patch", "diff"})
        QTest::newRow(extension) << QString::fromLatin1(extension) << true;
    // "mdx" shows that a name merely starting with a known extension is not enough. The row name
    // falls back to "none" because the first entry is empty and would leave its row unlabelled.
    for (const char* extension : {"", "pdf", "pptx", "docx", "png", "rs", "toml", "mdx"})
        QTest::newRow(*extension ? extension : "none") << QString::fromLatin1(extension) << false;
}

void PreviewRulesTests::sourceTextIsReadForTheTwentyExtensionsOnly() {
    QFETCH(QString, extension);
    QFETCH(bool, source);
    QCOMPARE(PreviewRules::isSourceExtension(extension), source);
    // The size does not depend on the row. It is what catches an extension added to the set
    // without a row of its own.
    QCOMPARE(PreviewRules::sourceExtensions().size(), 20);
}

// Available text decides first: a pdf or pptx given text is shown as Text, and falls back to its
// own kind only without it. html and htm stay web pages either way, becoming WebTooLarge without
// text. A source extension without text, such as json, ends as Unsupported. The tabs follow the
// extension alone, so "htm without text" still has three.
void PreviewRulesTests::kindFollowsTextAndExtension_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("text");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("tabs");
    const QStringList textTabs{"预览", "源码"};
    const QStringList webTabs{"网页", "正文", "源码"};
    QTest::newRow("md with text") << "md" << true << Kind::Text << textTabs;
    QTest::newRow("txt with text") << "txt" << true << Kind::Text << textTabs;
    QTest::newRow("html with text") << "html" << true << Kind::Web << webTabs;
    QTest::newRow("htm with text") << "htm" << true << Kind::Web << webTabs;
    QTest::newRow("htm without text") << "htm" << false << Kind::WebTooLarge << webTabs;
    QTest::newRow("pdf without text") << "pdf" << false << Kind::PDF << textTabs;
    QTest::newRow("pdf given text") << "pdf" << true << Kind::Text << textTabs;
    QTest::newRow("pptx") << "pptx" << false << Kind::Slides << textTabs;
    QTest::newRow("ppt") << "ppt" << false << Kind::Slides << textTabs;
    QTest::newRow("pptx given text") << "pptx" << true << Kind::Text << textTabs;
    QTest::newRow("png") << "png" << false << Kind::Quick << textTabs;
    QTest::newRow("jpeg") << "jpeg" << false << Kind::Quick << textTabs;
    QTest::newRow("mp3") << "mp3" << false << Kind::Quick << textTabs;
    QTest::newRow("mp4") << "mp4" << false << Kind::Quick << textTabs;
    QTest::newRow("no extension") << "" << false << Kind::Unsupported << textTabs;
    QTest::newRow("unknown") << "xyz" << false << Kind::Unsupported << textTabs;
    QTest::newRow("json too large") << "json" << false << Kind::Unsupported << textTabs;
}

void PreviewRulesTests::kindFollowsTextAndExtension() {
    QFETCH(QString, extension);
    QFETCH(bool, text);
    QFETCH(Kind, kind);
    QFETCH(QStringList, tabs);
    QCOMPARE(PreviewRules::kind(extension, text), kind);
    QCOMPARE(PreviewRules::tabLabels(extension), tabs);
}

// The mode is the index of the selected tab. Source is 1 for a two-tab file but 2 for html, whose
// tabs are web page, reading text and source. Markdown and JSON styles apply on tab 0 only;
// elsewhere these rows expect Plain.
void PreviewRulesTests::textTabsRenderOnlyTheirOwnKinds_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("mode");
    QTest::addColumn<TextStyle>("style");
    QTest::newRow("md preview") << "md" << 0 << TextStyle::Markdown;
    QTest::newRow("markdown preview") << "markdown" << 0 << TextStyle::Markdown;
    QTest::newRow("md source") << "md" << 1 << TextStyle::Plain;
    QTest::newRow("json preview") << "json" << 0 << TextStyle::JSON;
    QTest::newRow("json source") << "json" << 1 << TextStyle::Plain;
    QTest::newRow("txt preview") << "txt" << 0 << TextStyle::Plain;
    QTest::newRow("html source") << "html" << 2 << TextStyle::Plain;
    QTest::newRow("py preview") << "py" << 0 << TextStyle::Plain;
}

void PreviewRulesTests::textTabsRenderOnlyTheirOwnKinds() {
    QFETCH(QString, extension);
    QFETCH(int, mode);
    QFETCH(TextStyle, style);
    QCOMPARE(PreviewRules::textStyle(extension, mode), style);
}

// Units step by 1000, not 1024, so the 5 MiB limit reads "5.2 MB". Kilobytes are rounded to whole
// numbers, 1,126 bytes giving "1 KB", while megabytes and gigabytes keep one decimal and drop it
// when it is zero, 3,000,000 bytes giving "3 MB".
void PreviewRulesTests::sizesReadInDecimalUnits_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0 字节";
    QTest::newRow("bytes") << qint64(38) << "38 字节";
    QTest::newRow("just under a kilobyte") << qint64(999) << "999 字节";
    QTest::newRow("a kilobyte") << qint64(1000) << "1 KB";
    QTest::newRow("kilobytes round") << qint64(1126) << "1 KB";
    QTest::newRow("hundreds of kilobytes") << qint64(512'400) << "512 KB";
    QTest::newRow("megabytes") << qint64(5'242'880) << "5.2 MB";
    QTest::newRow("whole megabytes") << qint64(3'000'000) << "3 MB";
    QTest::newRow("fifty mebibytes") << qint64(52'428'800) << "52.4 MB";
    QTest::newRow("gigabytes") << qint64(1'500'000'000) << "1.5 GB";
}

void PreviewRulesTests::sizesReadInDecimalUnits() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(PreviewRules::byteCount(bytes), text);
}

// QTEST_MAIN defines main, so this test class needs an executable of its own and cannot be linked
// together with another that does the same.
QTEST_MAIN(PreviewRulesTests)
