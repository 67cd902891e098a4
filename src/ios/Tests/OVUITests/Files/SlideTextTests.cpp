#include "SlideTextTests.h"

#include "Files/PackageArchive.h"
#include "Files/PresentationPreview.h"
#include "Files/SlideConverter.h"
#include "Files/SlideText.h"
#include "Support/DeckSupport.h"
#include "Support/PageChecks.h"
#include "Support/SlidePages.h"
#include "TestSupport.h"
#include "JSON/APIError.h"

#include <QBuffer>
#include <QColor>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

using decksupport::cell;
using decksupport::connector;

using namespace slidepages;

void SlideTextTests::tablesKeepTheirCellsText() {
    const QString columns = "<a:gridCol w=\"635000\"/><a:gridCol w=\"635000\"/>";
    const QString rows = "<a:tr h=\"300000\">" + cell("项目") + cell("状态") +
                         "</a:tr><a:tr h=\"300000\">" + cell("登录页", " gridSpan=\"2\"") +
                         cell("被合并", " hMerge=\"1\"") + "</a:tr>";
    const auto page = converted(decksupport::deck({{table(columns, rows)}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& box = slides->child(0).child(0);
    QVERIFY(box.style().contains("width:100pt;height:50pt"));
    const Node& grid = box.child(0);
    QCOMPARE(grid.name, "table");
    QCOMPARE(grid.children.size(), 3);
    const Node& first = grid.child(1);
    QCOMPARE(first.children.size(), 2);
    QCOMPARE(first.child(1).child(0).name, "p");
    QCOMPARE(first.allText(), "项目状态");
    // The merged cell is drawn by the one that spans it.
    const Node& second = grid.child(2);
    QCOMPARE(second.children.size(), 1);
    QCOMPARE(second.child(0).attributes.value("colspan"), "2");
    QCOMPARE(second.allText(), "登录页");
}

void SlideTextTests::tablesKeepTheirColumnWidthsAndFills_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("properties"); // the second cell's
    QTest::addColumn<QStringList>("widths");
    QTest::addColumn<QString>("tableWidth");
    QTest::addColumn<QString>("fill");
    const QString columns = "<a:gridCol w=\"254000\"/><a:gridCol w=\"1016000\"/>";
    const QString solid = "<a:tcPr><a:solidFill><a:srgbClr val=\"1F4E79\"/></a:solidFill></a:tcPr>";
    QTest::newRow("a filled cell in a grid")
        << columns << solid << QStringList{"20pt", "80pt"} << "100pt"
        << "#1F4E79";
    QTest::newRow("a theme colour")
        << columns
        << "<a:tcPr marL=\"0\"><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></a:tcPr>"
        << QStringList{"20pt", "80pt"} << "100pt"
        << "#4472C4";
    QTest::newRow("no fill") << columns << "<a:tcPr><a:noFill/></a:tcPr>"
                             << QStringList{"20pt", "80pt"} << "100pt"
                             << "";
    // A border's colour is no fill of the cell.
    QTest::newRow("a coloured border")
        << columns
        << "<a:tcPr><a:lnL w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
           "</a:lnL></a:tcPr>"
        << QStringList{"20pt", "80pt"} << "100pt"
        << "";
    QTest::newRow("columns wider than the frame")
        << "<a:gridCol w=\"1270000\"/><a:gridCol w=\"635000\"/>" << solid
        << QStringList{"100pt", "50pt"} << "150pt"
        << "#1F4E79";
    QTest::newRow("no grid") << QString() << solid << QStringList{} << "100%"
                             << "#1F4E79";
}

void SlideTextTests::tablesKeepTheirColumnWidthsAndFills() {
    QFETCH(QString, grid);
    QFETCH(QString, properties);
    QFETCH(QStringList, widths);
    QFETCH(QString, tableWidth);
    QFETCH(QString, fill);
    const QString rows = "<a:tr h=\"300000\">" + cell("甲") + cell("乙", {}, properties) +
                         "</a:tr><a:tr h=\"300000\">" + cell("丙") + cell("丁") + "</a:tr>";
    const auto page = converted(decksupport::deck({{table(grid, rows)}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& drawn = slides->child(0).child(0).child(0);
    QVERIFY(drawn.style().contains(";width:" + tableWidth));
    QStringList found;
    qsizetype firstRow = 0;
    if (drawn.child(0).name == "colgroup") {
        firstRow = 1;
        for (const auto& column : drawn.child(0).children)
            found.append(column->style().section("width:", 1));
        QVERIFY(drawn.style().contains("table-layout:fixed"));
    }
    QCOMPARE(found, widths);
    const auto background = [](const Node& cell) {
        const QString style = cell.style();
        return style.contains(";background:") ? style.section(";background:", 1).section(';', 0, 0)
                                              : QString();
    };
    QCOMPARE(background(drawn.child(firstRow).child(1)), fill);
    // Only that cell is filled, and its text stays in it.
    QCOMPARE(background(drawn.child(firstRow).child(0)), QString());
    QCOMPARE(background(drawn.child(firstRow + 1).child(1)), QString());
    QCOMPARE(drawn.child(firstRow).child(1).allText(), "乙");
}

namespace {

QString level(int index, const QString& properties = {}) {
    return QStringLiteral("<a:pPr lvl=\"%1\"%2/>").arg(index).arg(properties);
}

const QString masterStyles =
    "<p:txStyles><p:titleStyle><a:lvl1pPr><a:buNone/><a:defRPr sz=\"4400\"/></a:lvl1pPr>"
    "</p:titleStyle><p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:buFont "
    "typeface=\"Arial\"/><a:buChar char=\"&#8226;\"/><a:defRPr sz=\"2800\"/></a:lvl1pPr>"
    "<a:lvl2pPr marL=\"742950\" indent=\"-285750\"><a:buChar char=\"&#8211;\"/><a:defRPr "
    "sz=\"2400\"/></a:lvl2pPr><a:lvl3pPr marL=\"1143000\" indent=\"-228600\"><a:buAutoNum "
    "type=\"alphaLcParenR\"/><a:defRPr sz=\"2000\"/></a:lvl3pPr></p:bodyStyle><p:otherStyle>"
    "<a:lvl1pPr><a:buChar char=\"x\"/><a:defRPr sz=\"1000\"/></a:lvl1pPr></p:otherStyle>"
    "</p:txStyles>";

//! The size of a paragraph's text: its last run's.
QString runSize(const Node& paragraph) {
    return paragraph.children.last()->style().section("font-size:", 1).section(';', 0, 0);
}

} // namespace

void SlideTextTests::paragraphsTakeTheirListLevels_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("layoutShapes");
    QTest::addColumn<QStringList>("texts");  // as shown, bullets included
    QTest::addColumn<QStringList>("styles"); // of each paragraph, after its margin
    QTest::addColumn<QStringList>("sizes");
    const QString hanging = ";padding-left:27pt;text-indent:-27pt";
    const QString layoutList =
        textShape("body", {},
                  "<a:lvl1pPr><a:buChar char=\"&#9654;\"/><a:defRPr sz=\"2000\"/>"
                  "</a:lvl1pPr>");
    QTest::newRow("a body placeholder takes its master's bullets and sizes")
        << textShape("body", paragraph("一") + paragraph("二", level(1))) << QString()
        << QStringList{"•一", "–二"}
        << QStringList{hanging, ";padding-left:58.5pt;text-indent:-22.5pt"}
        << QStringList{"28pt", "24pt"};
    QTest::newRow("its layout's list style over its master's")
        << textShape("body", paragraph("一") + paragraph("二", level(1))) << layoutList
        << QStringList{"▶一", "–二"}
        << QStringList{hanging, ";padding-left:58.5pt;text-indent:-22.5pt"}
        << QStringList{"20pt", "24pt"};
    QTest::newRow("its own list style over its layout's")
        << textShape("body", paragraph("一"),
                     "<a:lvl1pPr marL=\"0\" indent=\"0\"><a:buNone/></a:lvl1pPr>")
        << layoutList << QStringList{"一"} << QStringList{""} << QStringList{"20pt"};
    QTest::newRow("a paragraph's own properties over its list style")
        << textShape("body", paragraph("一", "<a:pPr marL=\"0\" indent=\"0\"><a:buNone/></a:pPr>") +
                                 paragraph("二", "<a:pPr algn=\"ctr\"><a:buChar char=\"&#8594;\"/>"
                                                 "</a:pPr>"))
        << QString() << QStringList{"一", "→二"} << QStringList{"", ";text-align:center" + hanging}
        << QStringList{"28pt", "28pt"};
    QTest::newRow("numbers count on within their level")
        << textShape("body", paragraph("一", level(2)) + paragraph("二", level(2)) +
                                 paragraph("三", level(2)))
        << QString() << QStringList{"a)一", "b)二", "c)三"}
        << QStringList(3, ";padding-left:90pt;text-indent:-18pt") << QStringList(3, "20pt");
    QTest::newRow("a paragraph above them starts them again")
        << textShape("body", paragraph("一", level(2)) + paragraph("二", level(2)) +
                                 paragraph("三") + paragraph("四", level(2)))
        << QString() << QStringList{"a)一", "b)二", "•三", "a)四"}
        << QStringList{";padding-left:90pt;text-indent:-18pt",
                       ";padding-left:90pt;text-indent:-18pt", hanging,
                       ";padding-left:90pt;text-indent:-18pt"}
        << QStringList{"20pt", "20pt", "28pt", "20pt"};
    const QString numbered = "<a:pPr><a:buAutoNum type=\"arabicPeriod\" startAt=\"3\"/></a:pPr>";
    QTest::newRow("paragraphs below them do not")
        << textShape("body", paragraph("一", numbered) + paragraph("二", level(1)) +
                                 paragraph("三", numbered))
        << QString() << QStringList{"3.一", "–二", "4.三"}
        << QStringList{hanging, ";padding-left:58.5pt;text-indent:-22.5pt", hanging}
        << QStringList{"28pt", "24pt", "28pt"};
    QTest::newRow("an empty paragraph has no bullet and no number")
        << textShape("body", paragraph("一", level(2)) + paragraph("", level(2)) +
                                 paragraph("二", level(2)))
        << QString() << QStringList{"a)一", "", "b)二"}
        << QStringList(3, ";padding-left:90pt;text-indent:-18pt")
        << QStringList{"20pt", "24pt", "20pt"};
    QTest::newRow("a text box takes nothing of the master's styles")
        << textShape({}, paragraph("一")) << QString() << QStringList{"一"} << QStringList{""}
        << QStringList{"18pt"};
    QTest::newRow("a text box's own list style")
        << textShape({}, paragraph("一"),
                     "<a:lvl1pPr indent=\"254000\"><a:buChar char=\"&lt;\"/><a:defRPr "
                     "sz=\"1200\"/></a:lvl1pPr>")
        << QString() << QStringList{"<一"} << QStringList{";text-indent:20pt"}
        << QStringList{"12pt"};
    QTest::newRow("a title takes the master's title style")
        << textShape("title", paragraph("一")) << QString() << QStringList{"一"} << QStringList{""}
        << QStringList{"44pt"};
    QTest::newRow("a symbol typeface's bullet")
        << textShape("body", paragraph("一", "<a:pPr><a:buFont typeface=\"Wingdings\"/><a:buChar "
                                             "char=\"§\"/></a:pPr>") +
                                 paragraph("二", QString("<a:pPr><a:buFont typeface=\"Wingdings\"/>"
                                                         "<a:buChar char=\"%1\"/></a:pPr>")
                                                     .arg(QChar(0xF0D8))))
        << QString() << QStringList{"▪一", "➢二"} << QStringList{hanging, hanging}
        << QStringList{"28pt", "28pt"};
    QTest::newRow("an office suite's symbol bullet")
        << textShape("body", paragraph("一", QString("<a:pPr><a:buFont typeface=\"StarBats\"/>"
                                                     "<a:buChar char=\"%1\"/></a:pPr>")
                                                 .arg(QChar(0xF095))))
        << QString() << QStringList{"●一"} << QStringList{hanging} << QStringList{"28pt"};
    QTest::newRow("space before and after in points")
        << textShape({},
                     paragraph("一") +
                         paragraph("二", "<a:pPr><a:spcBef><a:spcPts val=\"1200\"/></a:spcBef>"
                                         "<a:spcAft><a:spcPts val=\"600\"/></a:spcAft></a:pPr>"))
        << QString() << QStringList{"一", "二"}
        << QStringList{"", ";margin-top:12pt;margin-bottom:6pt"} << QStringList{"18pt", "18pt"};
    // The first paragraph stands at the text's top inset.
    QTest::newRow("space before in lines, from the list style, but not above the first")
        << textShape({}, paragraph("一") + paragraph("二"),
                     "<a:lvl1pPr><a:spcBef><a:spcPct val=\"50000\"/></a:spcBef><a:defRPr "
                     "sz=\"2000\"/></a:lvl1pPr>")
        << QString() << QStringList{"一", "二"} << QStringList{"", ";margin-top:12pt"}
        << QStringList{"20pt", "20pt"};
    // A line is 1.2 times its text's size, as the slide's own line height has it; what spacing
    // adds goes above the line.
    const QString widerLines = "<a:lnSpc><a:spcPct val=\"115000\"/></a:lnSpc>";
    QTest::newRow("lines spaced as a share of single spacing")
        << textShape({}, paragraph("一", "<a:pPr>" + widerLines + "</a:pPr>") + paragraph("二"))
        << QString() << QStringList{"一", "二"}
        << QStringList{";line-height:1.38;position:relative;top:1.62pt", ""}
        << QStringList{"18pt", "18pt"};
    QTest::newRow("small text")
        << textShape({}, "<a:p><a:r><a:rPr sz=\"1100\"/><a:t>一</a:t></a:r></a:p>") << QString()
        << QStringList{"一"} << QStringList{""} << QStringList{"11pt"};
    QTest::newRow("lines spaced in points, from the list style")
        << textShape({}, paragraph("一"),
                     "<a:lvl1pPr><a:lnSpc><a:spcPts val=\"3000\"/></a:lnSpc></a:lvl1pPr>")
        << QString() << QStringList{"一"}
        << QStringList{";line-height:30pt;position:relative;top:4.2pt"} << QStringList{"18pt"};
    QTest::newRow("lines spaced less what shrinking took")
        << textShape({}, paragraph("一", "<a:pPr>" + widerLines + "</a:pPr>"), {},
                     "<a:bodyPr><a:normAutofit lnSpcReduction=\"15000\"/></a:bodyPr>")
        << QString() << QStringList{"一"} << QStringList{";line-height:1.2"} << QStringList{"18pt"};
}

void SlideTextTests::paragraphsTakeTheirListLevels() {
    QFETCH(QString, shape);
    QFETCH(QString, layoutShapes);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, styles);
    QFETCH(QStringList, sizes);
    decksupport::Options options;
    options.masterTextStyles = masterStyles;
    options.layoutShapes = layoutShapes;
    const auto page = converted(decksupport::deck({{shape}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& text = slides->child(0).child(0).child(0);
    QStringList shownTexts, shownStyles, shownSizes, paragraphSizes;
    for (const auto& paragraph : text.children) {
        QCOMPARE(paragraph->name, "p");
        shownTexts.append(paragraph->allText());
        shownStyles.append(paragraph->style().section("margin:0", 1));
        shownSizes.append(runSize(*paragraph));
        paragraphSizes.append(paragraph->style().section("font-size:", 1).section(';', 0, 0));
    }
    QCOMPARE(shownTexts, texts);
    QCOMPARE(shownStyles, styles);
    QCOMPARE(shownSizes, sizes);
    // A paragraph has no size of its own, so that the page's makes no line taller than its text.
    QCOMPARE(paragraphSizes, QStringList(sizes.size(), "0"));
    // A bullet takes its text's size and hangs as far as the text is indented.
    for (const auto& paragraph : text.children) {
        if (paragraph->children.size() < 2)
            continue;
        const QString bullet = paragraph->child(0).style();
        QVERIFY(bullet.contains("font-size:" + runSize(*paragraph)));
        const QString indent = paragraph->style().section("text-indent:-", 1);
        if (!indent.isEmpty())
            QVERIFY2(bullet.contains("min-width:" + indent), qPrintable(bullet));
    }
}

void SlideTextTests::lineBreaksKeepTheirSize_data() {
    QTest::addColumn<QString>("before");     // the paragraph's runs ahead of the break
    QTest::addColumn<QString>("properties"); // the break's "a:rPr"
    QTest::addColumn<QString>("bodyProperties");
    QTest::addColumn<QString>("style"); // the break's
    const QString plain = "<a:bodyPr/>";
    const QString small = "<a:rPr sz=\"1200\"/>";
    // A break ahead of the text leaves an empty line as tall as the break.
    QTest::newRow("its own size") << "" << small << plain << "font-size:12pt";
    QTest::newRow("its level's size") << ""
                                      << "" << plain << "font-size:18pt";
    QTest::newRow("shrunk with its text")
        << "" << small << "<a:bodyPr><a:normAutofit fontScale=\"50000\"/></a:bodyPr>"
        << "font-size:6pt";
    // One after a run is in the run's typeface, so that the line it ends keeps its height.
    QTest::newRow("the typeface of the run before it")
        << "<a:r><a:rPr sz=\"2000\"><a:latin typeface=\"Arial\"/></a:rPr><a:t>一</a:t></a:r>"
        << small << plain << "font-size:12pt;font-family:'Arial',sans-serif,'Noto Sans CJK SC'";
}

void SlideTextTests::lineBreaksKeepTheirSize() {
    QFETCH(QString, before);
    QFETCH(QString, properties);
    QFETCH(QString, bodyProperties);
    QFETCH(QString, style);
    const auto page = converted(decksupport::deck(
        {{textShape({},
                    "<a:p>" + before + "<a:br>" + properties +
                        "</a:br><a:r><a:rPr sz=\"2000\"/><a:t>二</a:t></a:r></a:p>",
                    {}, bodyProperties)}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& paragraph = slides->child(0).child(0).child(0).child(0);
    QCOMPARE(paragraph.allText(), before.isEmpty() ? "二" : "一二");
    const Node& lineBreak = paragraph.child(paragraph.children.size() - 2);
    QCOMPARE(lineBreak.style(), style);
    QVERIFY(lineBreak.contains("br"));
}

void SlideTextTests::bulletsTakeTheirTextsLookUnlessTheyHaveTheirOwn_data() {
    QTest::addColumn<QString>("properties"); // of the paragraph
    QTest::addColumn<QString>("runColour");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("colour"); // none when the bullet names none
    const QString red = "<a:solidFill><a:srgbClr val=\"C00000\"/></a:solidFill>";
    QTest::newRow("the text's") << ""
                                << ""
                                << "28pt"
                                << "";
    QTest::newRow("the text's colour") << "" << red << "28pt"
                                       << "#C00000";
    QTest::newRow("a colour of its own")
        << "<a:pPr><a:buClr><a:srgbClr val=\"00B050\"/></a:buClr></a:pPr>" << red << "28pt"
        << "#00B050";
    QTest::newRow("a theme colour of its own")
        << "<a:pPr><a:buClr><a:schemeClr val=\"accent1\"/></a:buClr></a:pPr>"
        << ""
        << "28pt"
        << "#4472C4";
    QTest::newRow("a colour it cannot read")
        << "<a:pPr><a:buClr><a:prstClr val=\"red\"/></a:buClr></a:pPr>" << red << "28pt"
        << "#C00000";
    QTest::newRow("half the text's size") << "<a:pPr><a:buSzPct val=\"50000\"/></a:pPr>"
                                          << ""
                                          << "14pt"
                                          << "";
}

void SlideTextTests::bulletsTakeTheirTextsLookUnlessTheyHaveTheirOwn() {
    QFETCH(QString, properties);
    QFETCH(QString, runColour);
    QFETCH(QString, size);
    QFETCH(QString, colour);
    decksupport::Options options;
    options.masterTextStyles = masterStyles;
    QString text = paragraph("一", properties);
    text.replace("<a:rPr lang=\"zh-CN\"/>", "<a:rPr lang=\"zh-CN\">" + runColour + "</a:rPr>");
    const auto page = converted(decksupport::deck({{textShape("body", text)}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& shown = slides->child(0).child(0).child(0).child(0);
    QCOMPARE(shown.allText(), "•一");
    const QString bullet = shown.child(0).style();
    QCOMPARE(bullet.section("font-size:", 1).section(';', 0, 0), size);
    QCOMPARE(bullet.section(";color:", 1).section(';', 0, 0), colour);
}

void SlideTextTests::runsKeepTheirTypefacesAndHighlight_data() {
    QTest::addColumn<QString>("properties"); // the run's
    QTest::addColumn<QString>("families");   // none when it names no typeface
    QTest::addColumn<QString>("highlight");
    const QString fallback = "sans-serif,'Noto Sans CJK SC'";
    QTest::newRow("none") << ""
                          << ""
                          << "";
    QTest::newRow("a Latin typeface") << "<a:latin typeface=\"DejaVu Sans\"/>"
                                      << "'DejaVu Sans'," + fallback << "";
    QTest::newRow("a Latin and an East Asian typeface")
        << "<a:latin typeface=\"Arial\"/><a:ea typeface=\"SimSun\"/>"
        << "'Arial','SimSun'," + fallback << "";
    QTest::newRow("the theme's body typeface") << "<a:latin typeface=\"+mn-lt\"/>"
                                               << "'Calibri'," + fallback << "";
    QTest::newRow("the theme's East Asian typeface it leaves empty")
        << "<a:ea typeface=\"+mn-ea\"/>"
        << ""
        << "";
    QTest::newRow("a typeface that would break out of the style")
        << "<a:latin typeface=\"x';background:url(https://example.com/a)\"/>"
        << "'xbackgroundurlhttpsexamplecoma'," + fallback << "";
    QTest::newRow("highlighted") << "<a:highlight><a:srgbClr val=\"FFFF00\"/></a:highlight>"
                                 << ""
                                 << "#FFFF00";
}

void SlideTextTests::runsKeepTheirTypefacesAndHighlight() {
    QFETCH(QString, properties);
    QFETCH(QString, families);
    QFETCH(QString, highlight);
    QString text = paragraph("文字", {});
    text.replace("<a:rPr lang=\"zh-CN\"/>", "<a:rPr lang=\"zh-CN\">" + properties + "</a:rPr>");
    const auto page = converted(decksupport::deck({{textShape({}, text)}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& run = slides->child(0).child(0).child(0).child(0).child(0);
    QCOMPARE(run.allText(), "文字");
    const QString style = run.style();
    QCOMPARE(style.section(";font-family:", 1).section(';', 0, 0), families);
    QCOMPARE(style.section(";background-color:", 1).section(';', 0, 0), highlight);
}

void SlideTextTests::tableCellsInAPlaceholderTakeNoBullets() {
    decksupport::Options options;
    options.masterTextStyles = masterStyles;
    QString placed =
        table("<a:gridCol w=\"1270000\"/>", "<a:tr h=\"300000\">" + cell("甲") + "</a:tr>");
    placed.replace("<p:nvPr/>", "<p:nvPr><p:ph idx=\"1\"/></p:nvPr>");
    const auto page = converted(decksupport::deck({{placed}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& cellNode = slides->child(0).child(0).child(0).child(1).child(0);
    QCOMPARE(cellNode.name, "td");
    QCOMPARE(cellNode.allText(), "甲");
    QCOMPARE(runSize(cellNode.child(0)), "18pt");
}

void SlideTextTests::tableCellsKeepTheirBordersAndMargins_data() {
    QTest::addColumn<QString>("properties"); // the first cell's
    QTest::addColumn<QString>("padding");
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<QStringList>("borders");
    const QString defaults = "3.6pt 7.2pt 3.6pt 7.2pt";
    // A table without borders of its own gains none.
    QTest::newRow("none of its own") << "<a:tcPr/>" << defaults << "top" << QStringList{};
    QTest::newRow("margins of its own")
        << "<a:tcPr marL=\"0\" marR=\"127000\" marT=\"12700\" marB=\"25400\"/>"
        << "1pt 10pt 2pt 0pt"
        << "top" << QStringList{};
    QTest::newRow("coloured borders")
        << "<a:tcPr><a:lnL w=\"25400\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
           "</a:lnL><a:lnB><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></a:lnB>"
           "</a:tcPr>"
        << defaults << "top"
        << QStringList{"border-bottom:1pt solid #4472C4", "border-left:2pt solid #FF0000"};
    QTest::newRow("a border without a line")
        << "<a:tcPr><a:lnT w=\"12700\"><a:noFill/></a:lnT></a:tcPr>" << defaults << "top"
        << QStringList{};
    QTest::newRow("its text centred")
        << "<a:tcPr anchor=\"ctr\"/>" << defaults << "middle" << QStringList{};
}

void SlideTextTests::tableCellsKeepTheirBordersAndMargins() {
    QFETCH(QString, properties);
    QFETCH(QString, padding);
    QFETCH(QString, alignment);
    QFETCH(QStringList, borders);
    const QString rows =
        "<a:tr h=\"254000\">" + cell("甲", {}, properties) + cell("乙") + "</a:tr>";
    const auto page = converted(decksupport::deck({{table("<a:gridCol w=\"635000\"/>", rows)}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& drawnTable = slides->child(0).child(0).child(0);
    const QStringList style = drawnTable.child(1).child(0).style().split(';');
    QVERIFY(style.contains("padding:" + padding));
    QVERIFY(style.contains("vertical-align:" + alignment));
    QCOMPARE(style.filter("border"), borders);
    // Its neighbour keeps its own.
    QVERIFY(drawnTable.child(1).child(1).style().split(';').filter("border").isEmpty());
}

void SlideTextTests::tableRowsKeepTheirHeights() {
    const QString rows =
        "<a:tr h=\"254000\">" + cell("甲") + "</a:tr><a:tr h=\"508000\">" + cell("乙") + "</a:tr>";
    const auto page = converted(decksupport::deck({{table("<a:gridCol w=\"635000\"/>", rows)}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& drawnTable = slides->child(0).child(0).child(0);
    QCOMPARE(drawnTable.child(1).style(), "height:20pt");
    QCOMPARE(drawnTable.child(2).style(), "height:40pt");
}

void SlideTextTests::shrunkTextKeepsItsScale_data() {
    QTest::addColumn<QString>("fit");
    QTest::addColumn<QStringList>("sizes"); // of the bullet, the run, and an empty paragraph
    QTest::addColumn<QString>("lineHeight");
    QTest::addColumn<QString>("transform"); // "none" keeps the page from shrinking it more
    QTest::newRow("not shrunk") << "" << QStringList{"20pt", "20pt", "24pt"} << ""
                                << "none";
    QTest::newRow("shrunk by half")
        << "<a:normAutofit fontScale=\"50000\"/>" << QStringList{"10pt", "10pt", "12pt"} << ""
        << "";
    QTest::newRow("with fewer lines' spacing")
        << "<a:normAutofit fontScale=\"62500\" lnSpcReduction=\"20000\"/>"
        << QStringList{"12.5pt", "12.5pt", "15pt"} << "0.96"
        << "";
    QTest::newRow("spacing alone") << "<a:normAutofit lnSpcReduction=\"10000\"/>"
                                   << QStringList{"20pt", "20pt", "24pt"} << "1.08"
                                   << "";
    // Growing the shape to its text leaves the text as it is.
    QTest::newRow("the shape grows instead")
        << "<a:spAutoFit/>" << QStringList{"20pt", "20pt", "24pt"} << ""
        << "none";
    QTest::newRow("nothing fitted") << "<a:noAutofit/>" << QStringList{"20pt", "20pt", "24pt"} << ""
                                    << "none";
}

void SlideTextTests::shrunkTextKeepsItsScale() {
    QFETCH(QString, fit);
    QFETCH(QStringList, sizes);
    QFETCH(QString, lineHeight);
    QFETCH(QString, transform);
    const QString listStyle =
        "<a:lvl1pPr marL=\"254000\" indent=\"-254000\"><a:buChar char=\"&#8226;\"/><a:defRPr "
        "sz=\"2000\"/></a:lvl1pPr>";
    const auto page = converted(decksupport::deck({{textShape(
        {}, paragraph("一") + paragraph(""), listStyle, "<a:bodyPr>" + fit + "</a:bodyPr>")}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& text = slides->child(0).child(0).child(0);
    const auto size = [](const Node& span) {
        return span.style().section("font-size:", 1).section(';', 0, 0);
    };
    QCOMPARE(text.child(0).children.size(), 2);
    QCOMPARE((QStringList{size(text.child(0).child(0)), size(text.child(0).child(1)),
                          size(text.child(1).child(0))}),
             sizes);
    QCOMPARE(text.style().section(";line-height:", 1).section(';', 0, 0), lineHeight);
    QCOMPARE(text.style().section(";transform:", 1).section(';', 0, 0), transform);
}

void SlideTextTests::numberingSchemes_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("label");
    QTest::newRow("arabic with a period") << "arabicPeriod" << 1 << "1.";
    QTest::newRow("arabic with a parenthesis") << "arabicParenR" << 12 << "12)";
    QTest::newRow("arabic in parentheses") << "arabicParenBoth" << 3 << "(3)";
    QTest::newRow("arabic alone") << "arabicPlain" << 7 << "7";
    QTest::newRow("letters past z") << "alphaLcPeriod" << 27 << "aa.";
    QTest::newRow("capitals") << "alphaUcParenR" << 2 << "B)";
    QTest::newRow("roman") << "romanLcPeriod" << 4 << "iv.";
    QTest::newRow("capital roman") << "romanUcPeriod" << 1994 << "MCMXCIV.";
    QTest::newRow("Chinese") << "ea1ChsPeriod" << 11 << "十一、";
    QTest::newRow("Chinese tens") << "ea1ChsPlain" << 20 << "二十";
    QTest::newRow("wide digits") << "arabicDbPeriod" << 12 << "１２．";
    QTest::newRow("circled") << "circleNumDbPlain" << 3 << "③";
    QTest::newRow("past the circled numbers") << "circleNumDbPlain" << 21 << "21";
    QTest::newRow("an unknown scheme") << "hebrew2Minus" << 2 << "2.";
}

void SlideTextTests::numberingSchemes() {
    QFETCH(QString, scheme);
    QFETCH(int, number);
    QFETCH(QString, label);
    QCOMPARE(SlideText::numberLabel(scheme, number), label);
}

void SlideTextTests::symbolTypefacesBulletsAreUnicode_data() {
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("label");
    const auto inPrivateArea = [](char16_t letter) { return QString(QChar(0xF000 + letter)); };
    QTest::newRow("StarBats, as office suites write their round bullet")
        << inPrivateArea(0x95) << "StarBats"
        << "●";
    QTest::newRow("StarBats' letter it does not know") << inPrivateArea(0xE5) << "StarBats"
                                                       << "•";
    QTest::newRow("a Unicode symbol face's own character") << "➤"
                                                           << "OpenSymbol"
                                                           << "➤";
    QTest::newRow("a Unicode symbol face's private character")
        << QString(QChar(0xE00C)) << "StarSymbol"
        << "•";
    QTest::newRow("Wingdings") << inPrivateArea(u'l') << "Wingdings"
                               << "●";
    QTest::newRow("Wingdings 2 is not Wingdings") << "P"
                                                  << "Wingdings 2"
                                                  << "✔";
    QTest::newRow("Wingdings 3") << inPrivateArea(u'u') << "Wingdings 3"
                                 << "▶";
    QTest::newRow("Webdings") << "4"
                              << "Webdings"
                              << "▶";
    QTest::newRow("Symbol's diamond") << inPrivateArea(0xA8) << "Symbol"
                                      << "♦";
    QTest::newRow("Symbol's letter it does not know") << inPrivateArea(0xE5) << "Symbol"
                                                      << "•";
    QTest::newRow("a control character") << QString(QChar(0x7)) << "Arial"
                                         << "•";
    QTest::newRow("a private character of a text face") << QString(QChar(0xF8FF)) << "Arial"
                                                        << "•";
    QTest::newRow("a text face's character") << "→"
                                             << "Arial"
                                             << "→";
}

void SlideTextTests::symbolTypefacesBulletsAreUnicode() {
    QFETCH(QString, character);
    QFETCH(QString, font);
    QFETCH(QString, label);
    QCOMPARE(SlideText::bulletCharacter(character, font), label);
}

void SlideTextTests::aPlaceholderTakesItsLayoutsFrame() {
    decksupport::Options options;
    options.layoutShapes =
        QString(decksupport::textBox(2, 254'000, 254'000, 1'270'000, 1'270'000, {}))
            .replace("<p:nvPr/>", "<p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr>");
    // A shape is one placeholder, its first: a second names no other frame.
    const QString unknown = QString(decksupport::placeholder(3, 7, {"无处可放"}, "dt"))
                                .replace("</p:nvPr>", "<p:ph type=\"body\" idx=\"1\"/></p:nvPr>");
    const auto page = converted(
        decksupport::deck({{decksupport::placeholder(2, 1, {"要点"}) + unknown}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    // A placeholder whose index and type the layout does not know has no frame: it is left out.
    QCOMPARE(slides->child(0).children.size(), 1);
    QVERIFY(slides->child(0).child(0).style().contains("left:20pt;top:20pt;width:100pt"));
    QCOMPARE(slides->child(0).child(0).allText(), "要点");
}

void SlideTextTests::placeholdersTakeTheirMastersTextSizes() {
    decksupport::Options options;
    options.masterTextStyles =
        "<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz=\"4400\"/></a:lvl1pPr><a:lvl2pPr>"
        "<a:defRPr sz=\"1000\"/></a:lvl2pPr></p:titleStyle><p:bodyStyle><a:lvl1pPr><a:defRPr "
        "sz=\"2800\"/></a:lvl1pPr></p:bodyStyle><p:otherStyle><a:lvl1pPr><a:defRPr "
        "sz=\"1200\"/></a:lvl1pPr></p:otherStyle></p:txStyles>";
    const QString frame = decksupport::frame(0, 0, 100, 100);
    const auto withFrame = [&](QString shape) {
        return shape.replace("<p:spPr/>", "<p:spPr>" + frame + "</p:spPr>");
    };
    QString title = withFrame(decksupport::placeholder(2, 0, {"标题"}, "ctrTitle"));
    title.replace("<a:rPr sz=\"2000\"/>", "<a:rPr/>");
    QString text = withFrame(decksupport::placeholder(3, 1, {"正文"}));
    text.replace("<a:rPr sz=\"2000\"/>", "<a:rPr/>");
    const QString box =
        QString(decksupport::textBox(4, 0, 0, 100, 100, {"文本框"})).replace(" sz=\"1800\"", "");
    const auto page = converted(decksupport::deck({{title + text + box}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const auto size = [&](int box) {
        return slides->child(0).child(box).child(0).child(0).child(0).style();
    };
    QCOMPARE(size(0), "font-size:44pt");
    QCOMPARE(size(1), "font-size:28pt");
    QCOMPARE(size(2), "font-size:18pt");
}

void SlideTextTests::textTakesThePresentationsDefaultStyleLast_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("paragraph"); // the style its paragraph has
    QTest::addColumn<QString>("run");       // and its run
    const QString run = "<a:p><a:r><a:rPr lang=\"zh-CN\"%1/><a:t>文字</a:t></a:r></a:p>";
    QTest::newRow("a text box") << textShape({}, run.arg("")) << "text-align:center"
                                << "font-size:32pt;color:#4472C4;font-family:'Arial','SimSun',";
    QTest::newRow("a run's own size and colour")
        << textShape({}, "<a:p><a:r><a:rPr sz=\"1200\"><a:solidFill><a:srgbClr val=\"00FF00\"/>"
                         "</a:solidFill></a:rPr><a:t>文字</a:t></a:r></a:p>")
        << "text-align:center"
        << "font-size:12pt;color:#00FF00;font-family:'Arial','SimSun',";
    // The master's body style sets the size and the bullet; the rest is the presentation's.
    QTest::newRow("a body placeholder")
        << textShape("body", run.arg("")) << "text-align:center"
        << "font-size:28pt;color:#4472C4;font-family:'Arial','SimSun',";
    QTest::newRow("a second level")
        << textShape({}, run.arg("").replace("<a:r>", "<a:pPr lvl=\"1\"/><a:r>")) << ""
        << "font-size:10pt;font-family:'Times New Roman',sans-serif";
}

void SlideTextTests::textTakesThePresentationsDefaultStyleLast() {
    QFETCH(QString, shape);
    QFETCH(QString, paragraph);
    QFETCH(QString, run);
    decksupport::Options options;
    options.masterTextStyles = masterStyles;
    options.defaultTextStyle =
        "<p:defaultTextStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"3200\"><a:solidFill>"
        "<a:schemeClr val=\"accent1\"/></a:solidFill><a:latin typeface=\"Arial\"/><a:ea "
        "typeface=\"SimSun\"/></a:defRPr></a:lvl1pPr><a:lvl2pPr><a:defRPr sz=\"1000\"><a:latin "
        "typeface=\"Times New Roman\"/></a:defRPr></a:lvl2pPr></p:defaultTextStyle>";
    const auto page = converted(decksupport::deck({{shape}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& text = slides->child(0).child(0).child(0);
    const Node& shown = text.child(0);
    QVERIFY2(paragraph.isEmpty() ? !shown.style().contains("text-align")
                                 : shown.style().contains(paragraph),
             qPrintable(shown.style()));
    QVERIFY2(shown.children.last()->style().startsWith(run),
             qPrintable(shown.children.last()->style()));
}

namespace {

//! A table style's part: its fill, its borders (each "side=width colour") and its text.
QString tableRegion(const QString& name, const QString& fill, const QStringList& borders = {},
                    const QString& text = {}) {
    QString lines;
    for (const QString& border : borders) {
        const QString side = border.section('=', 0, 0),
                      width = border.section('=', 1).section(' ', 0, 0);
        lines += "<a:" + side + "><a:ln w=\"" + width + "\"><a:solidFill><a:srgbClr val=\"" +
                 border.section(' ', 1) + "\"/></a:solidFill></a:ln></a:" + side + ">";
    }
    return "<a:" + name + ">" + text + "<a:tcStyle><a:tcBdr>" + lines + "</a:tcBdr>" +
           (fill.isEmpty() ? QString() : "<a:fill>" + fill + "</a:fill>") +
           "</a:tcStyle></a:" + name + ">";
}

QString solid(const QString& colour) {
    return "<a:solidFill><a:srgbClr val=\"" + colour + "\"/></a:solidFill>";
}

} // namespace

void SlideTextTests::tablesTakeTheStyleTheyName_data() {
    QTest::addColumn<QString>("look"); // the table's "a:tblPr" attributes
    QTest::addColumn<QString>("styleId");
    QTest::addColumn<QStringList>("cells"); // each cell's style, rows first
    const QString plain = "padding:3.6pt 7.2pt 3.6pt 7.2pt;vertical-align:top";
    QTest::newRow("the whole table, its inside lines and its edges")
        << QString() << "{S}"
        << QStringList{plain + ";border-top:2pt solid #000000;border-right:1pt solid #FFFFFF;"
                               "border-bottom:1pt solid #FFFFFF;border-left:2pt solid "
                               "#000000;background:#E0E0E0",
                       plain + ";border-top:2pt solid #000000;border-right:2pt solid #000000;"
                               "border-bottom:1pt solid #FFFFFF;border-left:1pt solid "
                               "#FFFFFF;background:#E0E0E0",
                       plain + ";border-top:1pt solid #FFFFFF;border-right:1pt solid #FFFFFF;"
                               "border-bottom:1pt solid #FFFFFF;border-left:2pt solid "
                               "#000000;background:#E0E0E0",
                       plain + ";border-top:1pt solid #FFFFFF;border-right:2pt solid #000000;"
                               "border-bottom:1pt solid #FFFFFF;border-left:1pt solid "
                               "#FFFFFF;background:#FF0000",
                       plain + ";border-top:1pt solid #FFFFFF;border-right:1pt solid #FFFFFF;"
                               "border-bottom:2pt solid #000000;border-left:2pt solid "
                               "#000000;background:#E0E0E0",
                       plain + ";border-top:1pt solid #FFFFFF;border-right:2pt solid #000000;"
                               "border-bottom:2pt solid #000000;border-left:1pt solid "
                               "#FFFFFF;background:#E0E0E0"};
    QTest::newRow("first and last rows, banded rows, first column")
        << " firstRow=\"1\" lastRow=\"1\" bandRow=\"1\" firstCol=\"1\""
        << "{S}"
        << QStringList{"background:#4472C4;color:#FFFFFF;font-weight:bold;font-style:italic",
                       "background:#4472C4;color:#FFFFFF;font-weight:bold",
                       "background:#C0C0C0;font-style:italic",
                       "background:#FF0000",
                       "background:#808080;font-style:italic",
                       "background:#808080"};
    QTest::newRow("banded columns after the first")
        << " bandCol=\"1\" firstCol=\"1\""
        << "{S}" << QStringList{"background:#E0E0E0;font-style:italic", "background:#A0A0A0",
                                "background:#E0E0E0;font-style:italic", "background:#FF0000",
                                "background:#E0E0E0;font-style:italic", "background:#A0A0A0"};
    QTest::newRow("a style the presentation lacks")
        << " firstRow=\"1\""
        << "{T}" << QStringList{plain, plain, plain, plain + ";background:#FF0000", plain, plain};
    QTest::newRow("corners where the rows and columns it shows meet")
        << " firstRow=\"1\" lastRow=\"1\" firstCol=\"1\" lastCol=\"1\""
        << "{C}"
        << QStringList{"background:#111111;border-bottom:3pt solid #000000;color:#00FF00",
                       "background:#222222",
                       "background:#E0E0E0",
                       "background:#FF0000",
                       "background:#333333;font-weight:bold",
                       "background:#444444;font-weight:bold"};
    QTest::newRow("no corner without its row and column")
        << " firstRow=\"1\" lastCol=\"1\""
        << "{C}" << QStringList{"background:#C0C0C0", "background:#222222", "background:#E0E0E0",
                                "background:#FF0000", "background:#E0E0E0", "background:#A0A0A0"};
    // The suites' default style, which decks name without writing it down: the theme's first
    // accent, its tints in the body and bands, white lines and a white bold first row.
    const QString line = "1pt solid #FFFFFF";
    QTest::newRow("a style the suites keep built in")
        << " firstRow=\"1\" bandRow=\"1\""
        << "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}"
        << QStringList{"border-top:" + line + ";border-right:" + line +
                           ";border-bottom:3pt solid #FFFFFF;border-left:" + line +
                           ";background:#4472C4;color:#FFFFFF;font-weight:bold",
                       "border-bottom:3pt solid #FFFFFF;background:#4472C4;color:#FFFFFF;"
                       "font-weight:bold",
                       "border-top:" + line + ";border-bottom:" + line +
                           ";background:#cfd5ea;color:#000000",
                       "border-top:" + line + ";background:#FF0000;color:#000000",
                       "border-bottom:" + line + ";background:#e9ebf5;color:#000000",
                       "border-right:" + line + ";background:#e9ebf5;color:#000000"};
    const QString grid = "border-top:1pt solid #000000;border-right:1pt solid #000000;"
                         "border-bottom:1pt solid #000000;border-left:1pt solid #000000;"
                         "color:#000000";
    QTest::newRow("the built-in grid without a style")
        << " firstRow=\"1\""
        << "{5940675A-B579-460E-94D1-54222C63F5DA}"
        << QStringList{grid, grid, grid, grid + ";background:#FF0000", grid, grid};
    QTest::newRow("a built-in style named in lower case")
        << " firstRow=\"1\""
        << "{5c22544a-7ee6-4342-b048-85bdc9fd1c3a}"
        << QStringList{"background:#4472C4;color:#FFFFFF;font-weight:bold",
                       "background:#4472C4;color:#FFFFFF;font-weight:bold",
                       "background:#e9ebf5;color:#000000",
                       "background:#FF0000;color:#000000",
                       "background:#e9ebf5;color:#000000",
                       "background:#e9ebf5;color:#000000"};
}

void SlideTextTests::tablesTakeTheStyleTheyName() {
    QFETCH(QString, look);
    QFETCH(QString, styleId);
    QFETCH(QStringList, cells);
    decksupport::Options options;
    options.tableStyles =
        "<a:tblStyle styleId=\"{S}\" styleName=\"Test\">" +
        tableRegion("wholeTbl", solid("E0E0E0"),
                    {"left=25400 000000", "right=25400 000000", "top=25400 000000",
                     "bottom=25400 000000", "insideH=12700 FFFFFF", "insideV=12700 FFFFFF"}) +
        tableRegion("band1H", solid("C0C0C0")) + tableRegion("band1V", solid("A0A0A0")) +
        tableRegion("lastRow", solid("808080")) +
        tableRegion("firstCol", {}, {}, "<a:tcTxStyle i=\"on\"/>") +
        tableRegion("firstRow", "<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>", {},
                    "<a:tcTxStyle b=\"on\"><a:fontRef idx=\"minor\"><a:srgbClr "
                    "val=\"000000\"/></a:fontRef><a:schemeClr val=\"lt1\"/></a:tcTxStyle>") +
        "</a:tblStyle><a:tblStyle styleId=\"{C}\" styleName=\"Corners\">" +
        tableRegion("wholeTbl", solid("E0E0E0")) + tableRegion("lastCol", solid("A0A0A0")) +
        tableRegion("lastRow", solid("808080"), {}, "<a:tcTxStyle b=\"on\"/>") +
        tableRegion("seCell", solid("444444")) + tableRegion("swCell", solid("333333")) +
        tableRegion("firstRow", solid("C0C0C0"), {"bottom=38100 000000"}) +
        tableRegion("neCell", solid("222222")) +
        tableRegion("nwCell", solid("111111"), {},
                    "<a:tcTxStyle><a:srgbClr val=\"00FF00\"/></a:tcTxStyle>") +
        "</a:tblStyle>";
    const QString row = "<a:tr h=\"370840\">" + cell("甲") + cell("乙") + "</a:tr>";
    const QString own = "<a:tr h=\"370840\">" + cell("丙") +
                        cell("丁", {}, "<a:tcPr>" + solid("FF0000") + "</a:tcPr>") + "</a:tr>";
    QString shape = table("<a:gridCol w=\"635000\"/><a:gridCol w=\"635000\"/>", row + own + row);
    shape.replace("<a:tblGrid>", "<a:tblPr" + look + "><a:tableStyleId>" + styleId +
                                     "</a:tableStyleId></a:tblPr>"
                                     "<a:tblGrid>");
    const auto page = converted(decksupport::deck({{shape}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& drawn = slides->child(0).child(0).child(0);
    QCOMPARE(drawn.name, "table");
    QStringList styles;
    for (const auto& part : drawn.children) {
        for (const auto& child : part->children) {
            if (child->name == "td")
                styles.append(child->style());
        }
    }
    QCOMPARE(styles.size(), cells.size());
    for (qsizetype at = 0; at < cells.size(); ++at) {
        if (cells[at].startsWith("padding"))
            QCOMPARE(styles[at], cells[at]);
        else
            for (const QString& part : cells[at].split(';'))
                QVERIFY2(styles[at].contains(";" + part), qPrintable(styles[at]));
        for (const char* text : {"font-weight:bold", "font-style:italic", "color:"})
            QCOMPARE(styles[at].contains(text), cells[at].contains(text));
    }
    // Runs that name no colour take their cell's.
    QVERIFY(!drawn.child(1).child(0).child(0).child(0).style().contains("color"));
}

void SlideTextTests::pagesAreTheOnesRecorded() {
    compareWithRecorded();
}

QTEST_MAIN(SlideTextTests)
