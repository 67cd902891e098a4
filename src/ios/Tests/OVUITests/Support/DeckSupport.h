#pragma once

#include "Support/ZipSupport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

//! Presentation packages made by the tests themselves: a well-formed deck of given slides, and
//! the family of broken decks that the compatibility copy repairs.
namespace decksupport {

inline const QString presentationNS = "http://schemas.openxmlformats.org/presentationml/2006/main";
inline const QString drawingNS = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline const QString relationshipsNS =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const QString packageNS = "http://schemas.openxmlformats.org/package/2006/relationships";

//! Package path to bytes.
using Parts = QMap<QString, QByteArray>;

struct Slide {
    Slide(QString shapes = {}, QString background = {}, QString attributes = {})
        : shapes(std::move(shapes)), background(std::move(background)),
          attributes(std::move(attributes)) {}
    QString shapes;     // the shape tree's content after its group properties
    QString background; // six hex digits, the whole "p:bg" element, or none
    QString attributes; // of its root element
};

struct Options {
    qint64 width = 9'144'000;  // 720 pt
    qint64 height = 5'143'500; // 405 pt
    QString masterBackground;
    QString masterShapes;
    QString layoutBackground;
    QString layoutShapes;
    QString layoutAttributes;
    //! The master's text styles, as its "p:txStyles" element.
    QString masterTextStyles;
    //! The order of the slides in the presentation, by their one-based part number.
    QList<int> order;
    //! The presentation's default text style, as its "p:defaultTextStyle" element.
    QString defaultTextStyle;
    //! The presentation's table styles, the "a:tblStyle" elements of its table style part.
    QString tableStyles;
};

inline QString frame(qint64 x, qint64 y, qint64 cx, qint64 cy) {
    return QStringLiteral("<a:xfrm><a:off x=\"%1\" y=\"%2\"/><a:ext cx=\"%3\" cy=\"%4\"/></a:xfrm>")
        .arg(x)
        .arg(y)
        .arg(cx)
        .arg(cy);
}

inline QString paragraphs(const QStringList& texts, const QString& runProperties) {
    QString xml;
    for (const QString& text : texts) {
        QString escaped = text.toHtmlEscaped();
        xml += text.isEmpty() ? QStringLiteral("<a:p><a:endParaRPr sz=\"2400\"/></a:p>")
                              : QStringLiteral("<a:p><a:r><a:rPr %1/><a:t>%2</a:t></a:r></a:p>")
                                    .arg(runProperties, escaped);
    }
    return xml;
}

inline QString textBox(int id, qint64 x, qint64 y, qint64 cx, qint64 cy, const QStringList& texts,
                       const QString& anchor = "t", const QString& runProperties = "sz=\"1800\"") {
    return QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id=\"%1\" name=\"TextBox %1\"/><p:cNvSpPr "
                          "txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>%2<a:prstGeom prst=\"rect\">"
                          "<a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr anchor=\"%3\"/>"
                          "<a:lstStyle/>%4</p:txBody></p:sp>")
        .arg(QString::number(id), frame(x, y, cx, cy), anchor, paragraphs(texts, runProperties));
}

//! A placeholder without a frame of its own: the layout's placeholder of that index gives it.
inline QString placeholder(int id, int index, const QStringList& texts,
                           const QString& type = "body") {
    return QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id=\"%1\" name=\"Placeholder %1\"/><p:cNvSpPr/>"
                          "<p:nvPr><p:ph type=\"%4\" idx=\"%2\"/></p:nvPr></p:nvSpPr><p:spPr/>"
                          "<p:txBody><a:bodyPr/><a:lstStyle/>%3</p:txBody></p:sp>")
        .arg(QString::number(id), QString::number(index), paragraphs(texts, "sz=\"2000\""), type);
}

inline QString filledShape(int id, qint64 x, qint64 y, qint64 cx, qint64 cy, const QString& fill) {
    return QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id=\"%1\" name=\"Shape %1\"/><p:cNvSpPr/>"
                          "<p:nvPr/></p:nvSpPr><p:spPr>%2<a:prstGeom prst=\"rect\"><a:avLst/>"
                          "</a:prstGeom><a:solidFill><a:srgbClr val=\"%3\"/></a:solidFill>"
                          "</p:spPr></p:sp>")
        .arg(QString::number(id), frame(x, y, cx, cy), fill);
}

inline QString picture(int id, qint64 x, qint64 y, qint64 cx, qint64 cy, const QString& relation) {
    return QStringLiteral("<p:pic><p:nvPicPr><p:cNvPr id=\"%1\" name=\"Picture %1\"/><p:cNvPicPr/>"
                          "<p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"%2\"/><a:stretch>"
                          "<a:fillRect/></a:stretch></p:blipFill><p:spPr>%3<a:prstGeom "
                          "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>")
        .arg(QString::number(id), relation, frame(x, y, cx, cy));
}

//! A group whose children are placed in `child` and drawn into its own frame.
inline QString group(int id, qint64 x, qint64 y, qint64 cx, qint64 cy, qint64 childX, qint64 childY,
                     qint64 childCX, qint64 childCY, const QString& shapes) {
    return QStringLiteral("<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"%1\" name=\"Group %1\"/>"
                          "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off "
                          "x=\"%2\" y=\"%3\"/><a:ext cx=\"%4\" cy=\"%5\"/><a:chOff x=\"%6\" "
                          "y=\"%7\"/><a:chExt cx=\"%8\" cy=\"%9\"/></a:xfrm></p:grpSpPr>")
               .arg(QString::number(id), QString::number(x), QString::number(y),
                    QString::number(cx), QString::number(cy), QString::number(childX),
                    QString::number(childY), QString::number(childCX), QString::number(childCY)) +
           shapes + QStringLiteral("</p:grpSp>");
}

//! A table cell of one paragraph; `properties` is its "a:tcPr".
inline QString cell(const QString& text, const QString& attributes = {},
                    const QString& properties = "<a:tcPr/>") {
    return "<a:tc" + attributes + "><a:txBody><a:bodyPr/><a:p><a:r><a:rPr/><a:t>" + text +
           "</a:t></a:r></a:p></a:txBody>" + properties + "</a:tc>";
}

//! A table of `rows` ("a:tr") over the columns of `grid` ("a:gridCol").
inline QString table(const QString& grid, const QString& rows, qint64 x = 0, qint64 y = 0,
                     qint64 cx = 1'270'000, qint64 cy = 635'000) {
    return QStringLiteral("<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"2\" name=\"Table\"/>"
                          "<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off "
                          "x=\"%1\" y=\"%2\"/><a:ext cx=\"%3\" cy=\"%4\"/></p:xfrm><a:graphic>"
                          "<a:graphicData><a:tbl><a:tblGrid>")
               .arg(x)
               .arg(y)
               .arg(cx)
               .arg(cy) +
           grid + "</a:tblGrid>" + rows + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

inline QString preset(const QString& name, const QString& adjustments = {}) {
    return "<a:prstGeom prst=\"" + name + "\"><a:avLst>" + adjustments + "</a:avLst></a:prstGeom>";
}

//! A connector of the preset `geometry`, `transform` the attributes of its "a:xfrm" and
//! `outline` its "a:ln".
inline QString connector(const QString& geometry, const QString& transform, const QString& outline,
                         qint64 cx = 952'500, qint64 cy = 476'250, qint64 x = 0, qint64 y = 0) {
    return QStringLiteral("<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"2\" name=\"Connector\"/>"
                          "<p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr><a:xfrm%1><a:off "
                          "x=\"%6\" y=\"%7\"/><a:ext cx=\"%4\" cy=\"%5\"/></a:xfrm>%2%3</p:spPr>"
                          "</p:cxnSp>")
        .arg(transform, geometry, outline)
        .arg(cx)
        .arg(cy)
        .arg(x)
        .arg(y);
}

//! One paragraph of `text` (an empty one keeps a size of its own); `properties` is its "a:pPr".
inline QString paragraph(const QString& text, const QString& properties = {}) {
    if (text.isEmpty())
        return "<a:p>" + properties + "<a:endParaRPr sz=\"2400\"/></a:p>";
    return "<a:p>" + properties + "<a:r><a:rPr lang=\"zh-CN\"/><a:t>" + text.toHtmlEscaped() +
           "</a:t></a:r></a:p>";
}

//! A shape with text in a frame of its own: a placeholder of `type` (none: a text box), with
//! the list style's levels `listStyle` and the body properties `body`.
inline QString textShape(const QString& type, const QString& paragraphs,
                         const QString& listStyle = {}, const QString& body = "<a:bodyPr/>",
                         const QString& place = frame(0, 0, 2'540'000, 1'270'000)) {
    const QString kind = type.isEmpty() ? QStringLiteral("<p:nvPr/>")
                                        : QStringLiteral("<p:nvPr><p:ph type=\"%1\" idx=\"1\"/>"
                                                         "</p:nvPr>")
                                              .arg(type);
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Text\"/><p:cNvSpPr/>" + kind +
           "</p:nvSpPr><p:spPr>" + place + "</p:spPr><p:txBody>" + body + "<a:lstStyle>" +
           listStyle + "</a:lstStyle>" + paragraphs + "</p:txBody></p:sp>";
}

inline QString namespaces() {
    return QStringLiteral(" xmlns:a=\"%1\" xmlns:r=\"%2\" xmlns:p=\"%3\"")
        .arg(drawingNS, relationshipsNS, presentationNS);
}

inline QString background(const QString& colour) {
    if (colour.isEmpty() || colour.startsWith('<'))
        return colour;
    return QStringLiteral("<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"%1\"/></a:solidFill>"
                          "<a:effectLst/></p:bgPr></p:bg>")
        .arg(colour);
}

inline QString shapeTree(const QString& shapes) {
    return QStringLiteral("<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/>"
                          "<p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>") +
           shapes + QStringLiteral("</p:spTree>");
}

inline QByteArray relationships(const QList<QStringList>& targets) {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                                 "xmlns=\"%1\">")
                      .arg(packageNS);
    for (const QStringList& target : targets)
        xml += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2/%3\" Target=\"%4\"/>")
                   .arg(target[0], relationshipsNS, target[1], target[2]);
    return (xml + QStringLiteral("</Relationships>")).toUtf8();
}

//! A well-formed deck: one master, one blank layout, a theme, and the slides.
inline Parts deck(const QList<Slide>& slides, const Options& options = {}) {
    Parts parts;
    QString overrides;
    QString slideList;
    QList<QStringList> presentationTargets{
        {"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}};
    QList<int> order = options.order;
    if (order.isEmpty()) {
        for (int number = 1; number <= slides.size(); ++number)
            order.append(number);
    }
    for (int number : order) {
        const QString id = QStringLiteral("rId%1").arg(number + 1);
        presentationTargets.append({id, "slide", QStringLiteral("slides/slide%1.xml").arg(number)});
        slideList += QStringLiteral("<p:sldId id=\"%1\" r:id=\"%2\"/>").arg(255 + number).arg(id);
    }
    for (int number = 1; number <= slides.size(); ++number) {
        const Slide& slide = slides[number - 1];
        overrides += QStringLiteral("<Override PartName=\"/ppt/slides/slide%1.xml\" "
                                    "ContentType=\"application/vnd.openxmlformats-"
                                    "officedocument.presentationml.slide+xml\"/>")
                         .arg(number);
        parts.insert(QStringLiteral("ppt/slides/slide%1.xml").arg(number),
                     (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sld") +
                      namespaces() + slide.attributes + QStringLiteral("><p:cSld>") +
                      background(slide.background) + shapeTree(slide.shapes) +
                      QStringLiteral("</p:cSld></p:sld>"))
                         .toUtf8());
        parts.insert(QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(number),
                     relationships({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                                    {"rId9", "image", "../media/image1.png"}}));
    }
    parts.insert("[Content_Types].xml",
                 ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas."
                  "openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
                  "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default "
                  "Extension=\"png\" ContentType=\"image/png\"/><Override "
                  "PartName=\"/ppt/presentation.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/>"
                  "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.presentationml."
                  "slideMaster+xml\"/><Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.presentationml."
                  "slideLayout+xml\"/><Override PartName=\"/ppt/theme/theme1.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>" +
                  overrides + "</Types>")
                     .toUtf8());
    parts.insert("_rels/.rels",
                 relationships({{"rId1", "officeDocument", "ppt/presentation.xml"}}));
    parts.insert("ppt/presentation.xml",
                 (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:presentation") +
                  namespaces() +
                  QStringLiteral("><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" "
                                 "r:id=\"rId1\"/></p:sldMasterIdLst><p:sldIdLst>") +
                  slideList +
                  QStringLiteral("</p:sldIdLst><p:sldSz cx=\"%1\" cy=\"%2\"/><p:notesSz "
                                 "cx=\"6858000\" cy=\"9144000\"/>")
                      .arg(options.width)
                      .arg(options.height) +
                  options.defaultTextStyle + QStringLiteral("</p:presentation>"))
                     .toUtf8());
    if (!options.tableStyles.isEmpty()) {
        presentationTargets.append({"rId99", "tableStyles", "tableStyles.xml"});
        parts.insert("ppt/tableStyles.xml",
                     (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a:tblStyleLst "
                                     "xmlns:a=\"") +
                      drawingNS + QStringLiteral("\" def=\"{0}\">") + options.tableStyles +
                      QStringLiteral("</a:tblStyleLst>"))
                         .toUtf8());
    }
    parts.insert("ppt/_rels/presentation.xml.rels", relationships(presentationTargets));
    parts.insert("ppt/slideMasters/slideMaster1.xml",
                 (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sldMaster") +
                  namespaces() + QStringLiteral("><p:cSld>") +
                  background(options.masterBackground) + shapeTree(options.masterShapes) +
                  QStringLiteral("</p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" "
                                 "tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
                                 "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                                 "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
                                 "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" "
                                 "r:id=\"rId1\"/></p:sldLayoutIdLst>") +
                  options.masterTextStyles + QStringLiteral("</p:sldMaster>"))
                     .toUtf8());
    parts.insert("ppt/slideMasters/_rels/slideMaster1.xml.rels",
                 relationships({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                                {"rId2", "theme", "../theme/theme1.xml"},
                                {"rId9", "image", "../media/image1.png"}}));
    parts.insert("ppt/slideLayouts/slideLayout1.xml",
                 (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sldLayout") +
                  namespaces() + options.layoutAttributes +
                  QStringLiteral(" type=\"blank\"><p:cSld name=\"Blank\">") +
                  background(options.layoutBackground) + shapeTree(options.layoutShapes) +
                  QStringLiteral("</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"
                                 "</p:sldLayout>"))
                     .toUtf8());
    parts.insert("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                 relationships({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}));
    parts.insert(
        "ppt/theme/theme1.xml",
        (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a:theme xmlns:a=\"") +
         drawingNS +
         QStringLiteral("\" name=\"Office\"><a:themeElements><a:clrScheme name=\"Office\">"
                        "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
                        "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
                        "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2><a:lt2><a:srgbClr "
                        "val=\"E7E6E6\"/></a:lt2><a:accent1><a:srgbClr val=\"4472C4\"/>"
                        "</a:accent1></a:clrScheme><a:fontScheme name=\"Office\">"
                        "<a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea "
                        "typeface=\"\"/></a:majorFont><a:minorFont><a:latin "
                        "typeface=\"Calibri\"/><a:ea typeface=\"\"/></a:minorFont>"
                        "</a:fontScheme><a:fmtScheme name=\"Office\">"
                        "<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/>"
                        "</a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"><a:tint "
                        "val=\"0\"/></a:schemeClr></a:solidFill><a:pattFill prst=\"smCheck\">"
                        "<a:fgClr><a:schemeClr val=\"phClr\"/></a:fgClr><a:bgClr><a:schemeClr "
                        "val=\"phClr\"><a:lumMod val=\"0\"/><a:lumOff val=\"100000\"/>"
                        "</a:schemeClr></a:bgClr></a:pattFill></a:fillStyleLst>"
                        "<a:lnStyleLst><a:ln w=\"6350\"><a:solidFill><a:schemeClr "
                        "val=\"phClr\"/></a:solidFill></a:ln><a:ln w=\"25400\">"
                        "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
                        "</a:lnStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/>"
                        "</a:solidFill><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr "
                        "val=\"phClr\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr "
                        "val=\"000000\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"/>"
                        "</a:gradFill></a:bgFillStyleLst></a:fmtScheme>"
                        "</a:themeElements></a:theme>"))
            .toUtf8());
    return parts;
}

//! The family of broken decks the compatibility copy repairs: PresentationML under the prefix
//! "sld", no master, the layout pointing at the theme, slides without relationships, a long
//! text-box id, the DrawingML namespace declared twice, runs in PresentationML and bold as an
//! element. One slide per text.
inline Parts brokenDeck(const QStringList& texts) {
    const QString sld = QStringLiteral(" xmlns:sld=\"%1\"").arg(presentationNS);
    const QString a = QStringLiteral(" xmlns:a=\"%1\"").arg(drawingNS);
    const QString r = QStringLiteral(" xmlns:r=\"%1\"").arg(relationshipsNS);
    Parts parts;
    QString list;
    QList<QStringList> targets;
    for (int number = 1; number <= texts.size(); ++number) {
        list +=
            QStringLiteral("<sld:sldId id=\"%1\" r:id=\"rId%2\"/>").arg(255 + number).arg(number);
        targets.append({QStringLiteral("rId%1").arg(number), "slide",
                        QStringLiteral("slides/slide%1.xml").arg(number)});
        parts.insert(
            QStringLiteral("ppt/slides/slide%1.xml").arg(number),
            (QStringLiteral("<sld:sld") + sld + a + a + r +
             QStringLiteral("><sld:cSld><sld:spTree><sld:nvGrpSpPr><sld:cNvPr id=\"1\" "
                            "name=\"Rect\"/><sld:cNvGrpSpPr/><sld:nvPr/></sld:nvGrpSpPr>"
                            "<sld:grpSpPr/><sld:sp><sld:nvSpPr><sld:cNvPr id=\"12345678901\" "
                            "name=\"TextBox\"/><sld:cNvSpPr txBox=\"1\"/><sld:nvPr/>"
                            "</sld:nvSpPr><sld:spPr><a:xfrm><a:off x=\"457200\" y=\"457200\"/>"
                            "<a:ext cx=\"6000000\" cy=\"1000000\"/></a:xfrm></sld:spPr>"
                            "<sld:txBody><a:bodyPr/><a:p><sld:r><a:rPr lang=\"zh-CN\"><a:b />"
                            "</a:rPr><a:t>%1</a:t></sld:r></a:p></sld:txBody></sld:sp>"
                            "</sld:spTree></sld:cSld></sld:sld>")
                 .arg(texts[number - 1].toHtmlEscaped()))
                .toUtf8());
    }
    parts.insert("[Content_Types].xml",
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    parts.insert("_rels/.rels",
                 relationships({{"rId1", "officeDocument", "ppt/presentation.xml"}}));
    parts.insert("ppt/presentation.xml", (QStringLiteral("<sld:presentation") + sld + r +
                                          QStringLiteral("><sld:sldIdLst>") + list +
                                          QStringLiteral("</sld:sldIdLst></sld:presentation>"))
                                             .toUtf8());
    parts.insert("ppt/_rels/presentation.xml.rels", relationships(targets));
    parts.insert("ppt/slideLayouts/slideLayout1.xml",
                 (QStringLiteral("<sld:sldLayout") + sld + a +
                  QStringLiteral(" type=\"blank\"><sld:cSld><sld:spTree/></sld:cSld>"
                                 "</sld:sldLayout>"))
                     .toUtf8());
    parts.insert("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                 relationships({{"rId1", "theme", "../theme/theme1.xml"}}));
    parts.insert("ppt/theme/theme1.xml",
                 (QStringLiteral("<a:theme") + a + QStringLiteral("/>")).toUtf8());
    return parts;
}

inline QList<zipsupport::Entry> entries(const Parts& parts) {
    QList<zipsupport::Entry> entries;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        entries.append({it.key(), it.value()});
    return entries;
}

inline bool write(const QString& file, const Parts& parts) {
    return zipsupport::write(file, entries(parts));
}

} // namespace decksupport
