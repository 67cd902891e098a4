#include "Files/Slides/SheetReader.h"

#include "Files/Slides/Fills.h"
#include "Files/Slides/Geometry.h"
#include "Files/Slides/Text.h"
#include "Files/Slides/Values.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Slides {

void SheetReader::opened() {
    m_open.append(Part::Other);
    m_budget.takeElement(m_open.size(), m_placements.size());
    if (m_xml.is(compatibilityNS, "Choice")) {
        // The fallback that follows is what a reader without the extension shows.
        m_xml.skip();
        readToEnd();
        return;
    }
    if (m_xml.is(presentationNS, "cNvPr"))
        checkShapeID(m_xml.attribute("id"));
    if (m_shape) {
        openedInShape();
        return;
    }
    if (m_xml.is(presentationNS, "grpSp")) {
        enter(Part::Group);
        m_group = Group();
        // Until its properties say otherwise, a group places its shapes where its parent does.
        m_placements.append(m_placements.isEmpty() ? Placement() : m_placements.last());
    } else if (m_xml.is(presentationNS, "grpSpPr") && !m_placements.isEmpty()) {
        enter(Part::GroupProperties);
    } else if (above() == Part::GroupProperties && m_xml.is(drawingNS, "xfrm")) {
        enter(Part::GroupFrame);
        m_group.flips = {flag(m_xml.attribute("flipH")), flag(m_xml.attribute("flipV"))};
        m_group.rotation = number(m_xml.attribute("rot")) / 60'000;
    } else if (above() == Part::GroupFrame && m_xml.in(drawingNS)) {
        const QStringView name = m_xml.name();
        if (name == QLatin1String("off") || name == QLatin1String("ext"))
            read(m_group.frame);
        else if (name == QLatin1String("chOff") || name == QLatin1String("chExt"))
            read(m_group.child);
    } else if (m_xml.is(presentationNS, "sp") || m_xml.is(presentationNS, "pic") ||
               m_xml.is(presentationNS, "cxnSp") || m_xml.is(presentationNS, "graphicFrame")) {
        enter(Part::Shape);
        m_shape = Shape();
        m_shape->connector = m_xml.is(presentationNS, "cxnSp");
        m_shape->line = m_shape->connector;
    } else if (m_open.size() == 1) {
        const QString shown = m_xml.attribute("showMasterSp");
        m_sheet.showsInheritedShapes =
            shown != QLatin1String("0") && shown != QLatin1String("false");
    } else if (m_xml.is(presentationNS, "bgPr")) {
        for (int depth = 0; m_xml.within(depth);) {
            if (depth == 1 && m_sheet.background.empty()) {
                m_sheet.background = readFill(m_xml, m_palette);
                --depth; // read to its end
            }
        }
        readToEnd();
    } else if (m_xml.is(presentationNS, "bgRef")) {
        readBackgroundReference();
    } else if (m_xml.is(presentationNS, "hf")) {
        // Each is shown unless it says otherwise.
        const auto shown = [&](const char* name) {
            const QString value = m_xml.attribute(name);
            return value != QLatin1String("0") && value != QLatin1String("false");
        };
        m_sheet.footers = Footers{shown("dt"), shown("ftr"), shown("sldNum")};
    }
}

void SheetReader::openedInShape() {
    Shape& shape = *m_shape;
    if (inside(Part::Text)) {
        openedInText();
    } else if (m_xml.is(presentationNS, "ph") && shape.placeholder.isEmpty()) {
        // A shape is one placeholder, its first: more would each add keys to look up.
        const QString type =
            m_xml.attribute("type").isEmpty() ? QStringLiteral("obj") : m_xml.attribute("type");
        if (!m_xml.attribute("idx").isEmpty())
            shape.placeholder.append(QStringLiteral("idx:") + m_xml.attribute("idx"));
        shape.placeholder.append(QStringLiteral("type:") + type);
        // A master names a centred title and a subtitle as a title and a body.
        if (type == QLatin1String("ctrTitle"))
            shape.placeholder.append(QStringLiteral("type:title"));
        else if (type == QLatin1String("subTitle"))
            shape.placeholder.append(QStringLiteral("type:body"));
    } else if (m_xml.is(presentationNS, "spPr")) {
        enter(Part::ShapeProperties);
    } else if ((m_xml.is(drawingNS, "xfrm") || m_xml.is(presentationNS, "xfrm")) && !shape.frame) {
        shape.rotation = number(m_xml.attribute("rot")) / 60'000;
        shape.flips = {flag(m_xml.attribute("flipH")), flag(m_xml.attribute("flipV"))};
        shape.frame = Frame();
        enter(Part::ShapeFrame);
    } else if (above() == Part::ShapeFrame && m_xml.in(drawingNS)) {
        read(*shape.frame);
    } else if (above() == Part::ShapeProperties && m_xml.is(drawingNS, "prstGeom")) {
        shape.geometry = m_xml.attribute("prst");
        // A line has an outline unless it says otherwise.
        shape.line = shape.line || drawnAsLine(shape);
    } else if (above(3) == Part::ShapeProperties && m_xml.is(drawingNS, "gd") &&
               adjustmentIndex(m_xml.attribute("name")) >= 0) {
        bool ok = false;
        const double value = m_xml.attribute("fmla").section(QLatin1Char(' '), -1).toDouble(&ok);
        if (ok)
            shape.adjustments[adjustmentIndex(m_xml.attribute("name"))] =
                std::clamp(value, -1e7, 1e7);
    } else if (above() == Part::ShapeProperties &&
               (m_xml.is(drawingNS, "gradFill") || m_xml.is(drawingNS, "pattFill") ||
                m_xml.is(drawingNS, "blipFill"))) {
        const Fill fill = readFill(m_xml, m_palette);
        shape.fill = fill.css;
        shape.fillPicture = fill.picture;
        shape.ownFill = true;
        readToEnd();
    } else if (above() == Part::ShapeProperties && m_xml.is(drawingNS, "effectLst")) {
        shape.shadows = readEffects(m_xml, m_palette);
        shape.ownEffects = true;
        readToEnd();
    } else if (above() == Part::ShapeProperties && m_xml.is(drawingNS, "custGeom")) {
        enter(Part::Geometry);
    } else if (inside(Part::Geometry) && m_xml.is(drawingNS, "path")) {
        enter(Part::Path);
        shape.paths.append({number(m_xml.attribute("w")), number(m_xml.attribute("h")), {}});
    } else if (inside(Part::Path) && m_xml.in(drawingNS)) {
        pathStep(shape.paths.last().data);
    } else if (inside(Part::ShapeProperties) && m_xml.is(drawingNS, "ln")) {
        enter(Part::Outline);
        shape.line = true;
        shape.ownLineWidth = !m_xml.attribute("w").isEmpty();
        shape.lineWidth = number(m_xml.attribute("w"), shape.lineWidth);
        shape.cap = lineCap(m_xml.attribute("cap"));
    } else if (above() == Part::Outline && m_xml.is(drawingNS, "noFill")) {
        shape.line = false;
        shape.ownLine = true;
    } else if (above() == Part::Outline &&
               (m_xml.is(drawingNS, "headEnd") || m_xml.is(drawingNS, "tailEnd"))) {
        shape.ends[m_xml.name() == QLatin1String("tailEnd")] = {
            m_xml.attribute("type"), m_xml.attribute("w"), m_xml.attribute("len")};
    } else if (above() == Part::Outline && m_xml.is(drawingNS, "prstDash")) {
        shape.dashes = presetDashes(m_xml.attribute("val"));
    } else if (above(2) == Part::Outline && m_xml.is(drawingNS, "ds")) {
        // Custom dashes are in thousandths of a per cent of the line's width.
        for (const char* length : {"d", "sp"})
            shape.dashes.append(std::clamp(number(m_xml.attribute(length)), 0.0, 1e7) / 100'000);
    } else if (above() == Part::ShapeProperties && m_xml.is(drawingNS, "noFill")) {
        shape.ownFill = true;
    } else if ((above() == Part::ShapeProperties || above() == Part::Outline) &&
               m_xml.is(drawingNS, "solidFill")) {
        const bool outline = above() == Part::Outline;
        enter(Part::Fill);
        (outline ? shape.ownLine : shape.ownFill) = true;
        m_colour = outline ? &shape.lineColour : &shape.fill;
    } else if (above() == Part::Shape && m_xml.is(presentationNS, "style")) {
        readStyleReferences();
    } else if (above() == Part::Cell && m_xml.is(drawingNS, "tcPr")) {
        openedCellProperties();
    } else if (above() == Part::CellProperties && m_xml.is(drawingNS, "solidFill")) {
        enter(Part::Fill);
        m_colour = &m_cellStyle.fill;
        m_cell.ownFill = true;
    } else if (above() == Part::CellProperties &&
               (m_xml.is(drawingNS, "gradFill") || m_xml.is(drawingNS, "pattFill"))) {
        m_cellStyle.fill = readFill(m_xml, m_palette).css;
        m_cell.ownFill = true;
        readToEnd();
    } else if (above() == Part::CellProperties && m_xml.is(drawingNS, "noFill")) {
        m_cell.ownFill = true;
    } else if (above() == Part::CellProperties && m_xml.in(drawingNS) &&
               CellStyle::side(m_xml.name()) >= 0) {
        enter(Part::CellBorder);
        m_cell.ownBorders[CellStyle::side(m_xml.name())] = true;
        m_border = &m_cellStyle.borders[CellStyle::side(m_xml.name())];
        m_border->width = number(m_xml.attribute("w"), m_border->width);
    } else if (above() == Part::CellBorder && m_xml.is(drawingNS, "solidFill")) {
        enter(Part::Fill);
        m_colour = &m_border->colour;
    } else if (inside(Part::Fill) && m_xml.in(drawingNS)) {
        colour();
    } else if (m_xml.is(drawingNS, "tbl")) {
        enter(Part::Table);
        shape.table = true;
        m_tableStyle = nullptr;
        m_tableLook = {};
        m_row = -1;
    } else if (above() == Part::Table && m_xml.is(drawingNS, "tblPr")) {
        readTableProperties();
    } else if (shape.table && m_xml.is(drawingNS, "gridCol")) {
        shape.columns.append(number(m_xml.attribute("w")));
    } else if (shape.table && m_xml.is(drawingNS, "tr")) {
        enter(Part::Row);
        ++m_row;
        m_column = 0;
        const double height = number(m_xml.attribute("h"));
        write(shape.paragraphs, height > 0 ? QStringLiteral("<tr style=\"height:") +
                                                 points(height) + QStringLiteral("\">")
                                           : QStringLiteral("<tr>"));
    } else if (shape.table && m_xml.is(drawingNS, "tc")) {
        openedCell();
    } else if (m_xml.is(presentationNS, "txBody") ||
               (inside(Part::Cell) && m_xml.is(drawingNS, "txBody"))) {
        openedText();
    } else if (m_xml.is(drawingNS, "blip")) {
        shape.image = m_xml.attribute(officeRelationshipsNS, "embed");
    }
}

void SheetReader::pathStep(QString& data) {
    static const QHash<QString, QChar> commands{{"moveTo", u'M'},
                                                {"lnTo", u'L'},
                                                {"cubicBezTo", u'C'},
                                                {"quadBezTo", u'Q'},
                                                {"close", u'Z'}};
    QString step;
    const QString name = m_xml.name().toString();
    if (above() == Part::Path && name == QLatin1String("arcTo")) {
        step = arc();
    } else if (above() == Part::Path && commands.contains(name)) {
        step = commands.value(name);
        m_startsSubpath = name == QLatin1String("moveTo");
        if (name == QLatin1String("close"))
            m_pen = m_subpathStart;
    } else if (above(2) == Part::Path && name == QLatin1String("pt")) {
        m_pen = {number(m_xml.attribute("x")), number(m_xml.attribute("y"))};
        if (m_startsSubpath)
            m_subpathStart = m_pen;
        step = QLatin1Char(' ') + decimal(m_pen.x()) + QLatin1Char(' ') + decimal(m_pen.y());
    }
    m_budget.takeMarkup(step.size());
    data += step;
}

QString SheetReader::arc() {
    const double width = std::abs(number(m_xml.attribute("wR")));
    const double height = std::abs(number(m_xml.attribute("hR")));
    const double start = number(m_xml.attribute("stAng")) / 60'000;
    const double sweep = std::clamp(number(m_xml.attribute("swAng")) / 60'000, -360.0, 360.0);
    if (width == 0 || height == 0 || sweep == 0)
        return {};
    // The angles are as seen from the centre; the ellipse's own parameter follows them.
    const auto parameter = [&](double degrees) {
        const double radians = qDegreesToRadians(degrees);
        return std::atan2(width * std::sin(radians), height * std::cos(radians));
    };
    const double from = parameter(start);
    const QPointF centre = m_pen - QPointF(width * std::cos(from), height * std::sin(from));
    // SVG draws no whole ellipse in one arc: a sweep past half a turn is two.
    QString step;
    const int halves = std::abs(sweep) > 180 ? 2 : 1;
    for (int half = 1; half <= halves; ++half) {
        const double to = parameter(start + sweep * half / halves);
        const double turned = from + qDegreesToRadians(sweep) * half / halves;
        // The parameter's turns: that of the angle's end, kept on the sweep's side.
        const double end = to + 2 * M_PI * std::round((turned - to) / (2 * M_PI));
        const QPointF point = centre + QPointF(width * std::cos(end), height * std::sin(end));
        // Rounded, so that a point on an axis reads as one.
        m_pen = {std::round(point.x() * 1000) / 1000, std::round(point.y() * 1000) / 1000};
        step += QStringLiteral("A ") + decimal(width) + QLatin1Char(' ') + decimal(height) +
                QStringLiteral(" 0 0 ") + (sweep > 0 ? QLatin1Char('1') : QLatin1Char('0')) +
                QLatin1Char(' ') + decimal(m_pen.x()) + QLatin1Char(' ') + decimal(m_pen.y());
    }
    return step;
}

void SheetReader::openedCellProperties() {
    enter(Part::CellProperties);
    const char* names[] = {"marT", "marR", "marB", "marL"};
    for (int side = 0; side < 4; ++side)
        m_cellStyle.margins[side] = number(m_xml.attribute(names[side]), m_cellStyle.margins[side]);
    m_cellStyle.anchor = m_xml.attribute("anchor");
}

void SheetReader::openedCell() {
    // A cell merged into its neighbour draws nothing of its own.
    enter(Part::Cell);
    m_cellStart = m_shape->paragraphs.size();
    m_mergedCell = flag(m_xml.attribute("hMerge")) || flag(m_xml.attribute("vMerge"));
    m_cellStyle = {};
    m_cell = {};
    m_cell.row = std::max(m_row, 0);
    m_cell.column = m_column;
    m_column += std::max(m_xml.attribute("gridSpan").toInt(), 1);
    QString spans;
    for (const auto& [name, span] : {std::pair{"gridSpan", "colspan"}, {"rowSpan", "rowspan"}}) {
        const int count = m_xml.attribute(name).toInt();
        if (count > 1)
            spans += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(span)).arg(count);
    }
    write(m_shape->paragraphs, QStringLiteral("<td") + spans + QStringLiteral(" style=\""));
    // Its properties come after its text, and its style's parts depend on the table's last row
    // and column: its style is written when the table ends.
    m_cell.styleAt = m_shape->paragraphs.size();
    write(m_shape->paragraphs, QStringLiteral("\">"));
}

void SheetReader::closeCell() {
    QString& html = m_shape->paragraphs;
    if (m_mergedCell) {
        html.truncate(m_cellStart);
        return;
    }
    m_cell.own = m_cellStyle;
    m_cells.append(m_cell);
    write(html, QStringLiteral("</td>"));
}

void SheetReader::readTableProperties() {
    m_tableLook = {flag(m_xml.attribute("firstRow")), flag(m_xml.attribute("lastRow")),
                   flag(m_xml.attribute("firstCol")), flag(m_xml.attribute("lastCol")),
                   flag(m_xml.attribute("bandRow")),  flag(m_xml.attribute("bandCol"))};
    for (int depth = 0; m_xml.within(depth);) {
        if (depth == 1 && m_xml.is(drawingNS, "tableStyleId")) {
            const QString id = m_xml.text().trimmed();
            --depth; // read to its end
            const auto found = m_palette.tableStyles.constFind(id);
            m_builtInStyle = found == m_palette.tableStyles.cend()
                                 ? builtInTableStyle(id, m_palette)
                                 : std::nullopt;
            m_tableStyle = found != m_palette.tableStyles.cend() ? &*found
                           : m_builtInStyle                      ? &*m_builtInStyle
                                                                 : nullptr;
        }
    }
    readToEnd();
}

void SheetReader::closeTable() {
    QString& html = m_shape->paragraphs;
    const int rows = m_row + 1;
    int columns = int(m_shape->columns.size());
    for (const TableCell& cell : m_cells)
        columns = std::max(columns, cell.column + 1);
    // One pass over the markup, each cell's style put in its place.
    QString styled;
    qsizetype at = 0;
    for (const TableCell& cell : m_cells) {
        CellStyle look =
            m_tableStyle ? styledCell(cell, *m_tableStyle, m_tableLook, rows, columns) : cell.own;
        // Text its style leaves uncoloured keeps the presentation's colour.
        if (m_tableStyle && look.textColour.isEmpty())
            look.textColour = m_palette.defaults[0].colour.value_or(QString());
        const QString style = look.css();
        m_budget.takeMarkup(style.size());
        styled += QStringView(html).mid(at, cell.styleAt - at);
        styled += style;
        at = cell.styleAt;
    }
    styled += QStringView(html).mid(at);
    html = std::move(styled);
    m_cells.clear();
    m_tableStyle = nullptr;
}

void SheetReader::read(Frame& frame) {
    if (m_xml.name().endsWith(QLatin1String("ff"))) {
        frame.x = number(m_xml.attribute("x"));
        frame.y = number(m_xml.attribute("y"));
    } else {
        frame.width = number(m_xml.attribute("cx"));
        frame.height = number(m_xml.attribute("cy"));
    }
}

void SheetReader::openedInText() {
    Shape& shape = *m_shape;
    if (above() == Part::Paragraph && !m_xml.in(drawingNS))
        throw Refused{}; // a run outside DrawingML
    if (above() == Part::RunProperties && m_xml.name() == QLatin1String("b"))
        throw Refused{}; // bold is an attribute, never an element
    if (inside(Part::Fill) && m_xml.in(drawingNS)) {
        colour();
    } else if (m_xml.is(drawingNS, "bodyPr")) {
        shape.anchor = m_xml.attribute("anchor");
        const char* names[] = {"tIns", "rIns", "bIns", "lIns"};
        for (int side = 0; side < 4; ++side)
            shape.insets[side] = number(m_xml.attribute(names[side]), shape.insets[side]);
    } else if (m_xml.is(drawingNS, "normAutofit") && above(2) == Part::Text) {
        shape.shrinks = true;
        shape.fontScale =
            std::clamp(number(m_xml.attribute("fontScale"), 100'000), 1.0, 100'000.0) / 100'000;
        shape.lineReduction =
            std::clamp(number(m_xml.attribute("lnSpcReduction")), 0.0, 90'000.0) / 100'000;
    } else if (m_xml.is(drawingNS, "lstStyle") && above() == Part::Text) {
        shape.levels = std::make_shared<const SlideText::Levels>(readLevels(m_xml, m_palette));
        m_levels = SlideText::over(*shape.levels, m_levels);
        readToEnd();
    } else if (m_xml.is(drawingNS, "p") && above() == Part::Text) {
        enter(Part::Paragraph);
        m_levelIndex = 0;
        m_level = m_levels[0];
        m_paragraphText.clear();
        m_endSize = 0;
        m_firstRunSize = 0;
        m_firstRunColour.clear();
        m_runFonts = {};
    } else if (m_xml.is(drawingNS, "pPr") && above() == Part::Paragraph) {
        openedParagraphProperties();
    } else if ((m_xml.is(drawingNS, "r") || m_xml.is(drawingNS, "fld") ||
                m_xml.is(drawingNS, "br")) &&
               above() == Part::Paragraph) {
        const bool lineBreak = m_xml.name() == QLatin1String("br");
        enter(lineBreak ? Part::LineBreak : Part::Run);
        m_runStyle.clear();
        m_runSize = 0;
        m_runColour.clear();
        m_runHighlight.clear();
        m_runPattern.clear();
        m_runShadow.clear();
        m_fieldType = m_xml.name() == QLatin1String("fld") ? m_xml.attribute("type") : QString();
        // A break keeps the typeface of the run before it unless it names its own.
        if (!lineBreak)
            m_runFonts = {};
    } else if (m_xml.is(drawingNS, "rPr") && (above() == Part::Run || above() == Part::LineBreak)) {
        enter(Part::RunProperties);
        m_runSize = number(m_xml.attribute("sz")) / 100;
        if (flag(m_xml.attribute("b")))
            m_runStyle += QStringLiteral(";font-weight:bold");
        if (flag(m_xml.attribute("i")))
            m_runStyle += QStringLiteral(";font-style:italic");
        if (!m_xml.attribute("u").isEmpty() && m_xml.attribute("u") != QLatin1String("none"))
            m_runStyle += QStringLiteral(";text-decoration:underline");
    } else if (m_xml.is(drawingNS, "solidFill") && above() == Part::RunProperties) {
        enter(Part::Fill);
        m_colour = &m_runColour;
    } else if (m_xml.is(drawingNS, "effectLst") && above() == Part::RunProperties) {
        m_runShadow = textShadow(readEffects(m_xml, m_palette));
        readToEnd();
    } else if (m_xml.is(drawingNS, "pattFill") && above() == Part::RunProperties) {
        m_runPattern = readFill(m_xml, m_palette).css;
        readToEnd();
    } else if (m_xml.is(drawingNS, "highlight") && above() == Part::RunProperties) {
        enter(Part::Fill);
        m_colour = &m_runHighlight;
    } else if ((m_xml.is(drawingNS, "latin") || m_xml.is(drawingNS, "ea")) &&
               above() == Part::RunProperties) {
        m_runFonts[m_xml.name() == QLatin1String("ea")] =
            family(m_xml.attribute("typeface"), m_palette);
    } else if (m_xml.is(drawingNS, "endParaRPr") && above() == Part::Paragraph) {
        m_endSize = number(m_xml.attribute("sz")) / 100;
    } else if (m_xml.is(drawingNS, "t") && above() == Part::Run) {
        const double size = scaled(m_runSize > 0 ? m_runSize : defaultSize());
        QString style = QStringLiteral("font-size:") + QString::number(size, 'g', 6) +
                        QStringLiteral("pt") + m_runStyle;
        const QString colour = runColour();
        if (!colour.isEmpty())
            style += QStringLiteral(";color:") + colour;
        if (!m_runHighlight.isEmpty())
            style += QStringLiteral(";background-color:") + m_runHighlight;
        if (!m_runShadow.isEmpty())
            style += QStringLiteral(";text-shadow:") + m_runShadow;
        // A pattern fills the letters themselves.
        if (!m_runPattern.isEmpty())
            style += QStringLiteral(";background:") + m_runPattern +
                     QStringLiteral(";-webkit-background-clip:text;background-clip:text;"
                                    "-webkit-text-fill-color:transparent");
        style += fontFamily(runTypefaces());
        if (m_firstRunSize == 0) {
            m_firstRunSize = size;
            m_firstRunColour = colour;
        }
        write(m_paragraphText, QStringLiteral("<span style=\"") + style + QStringLiteral("\">") +
                                   fieldText(m_xml.text()) + QStringLiteral("</span>"));
        readToEnd();
    }
}

void SheetReader::readStyleReferences() {
    Shape& shape = *m_shape;
    QString reference;
    qsizetype index = 0;
    for (int depth = 0; m_xml.within(depth);) {
        if (depth == 1) {
            reference = m_xml.name().toString();
            index = m_xml.attribute("idx").toInt();
            continue;
        }
        if (depth != 2 || !isColour(m_xml.name()))
            continue;
        const QString colour = readColour(m_xml, m_palette);
        --depth; // read to its end
        if (reference == QLatin1String("fillRef") && !shape.ownFill) {
            // From 1001 on, a reference counts the theme's backgrounds.
            const QList<Fill>& fills = index > 1000 ? m_palette.backgrounds : m_palette.fills;
            const qsizetype at = index > 1000 ? index - 1001 : index - 1;
            shape.fill =
                at >= 0 && at < fills.size() ? withPlaceholder(fills[at].css, colour) : QString();
        } else if (reference == QLatin1String("lnRef") && !shape.ownLine) {
            shape.line = index > 0;
            shape.lineColour = colour;
            if (index > 0 && index <= m_palette.lines.size()) {
                const LineStyle& style = m_palette.lines[index - 1];
                if (!style.colour.isEmpty())
                    shape.lineColour = withPlaceholder(style.colour, colour);
                if (!shape.ownLineWidth)
                    shape.lineWidth = style.width;
            }
        } else if (reference == QLatin1String("fontRef")) {
            shape.textColour = colour;
        } else if (reference == QLatin1String("effectRef") && !shape.ownEffects && index > 0 &&
                   index <= m_palette.effects.size()) {
            shape.shadows = m_palette.effects[index - 1];
            for (Shadow& shadow : shape.shadows)
                shadow.colour = withPlaceholder(shadow.colour, colour);
        }
    }
    readToEnd();
}

void SheetReader::readBackgroundReference() {
    const qsizetype index = m_xml.attribute("idx").toInt() - 1001;
    QString colour;
    for (int depth = 0; m_xml.within(depth);) {
        if (depth == 1 && isColour(m_xml.name())) {
            const QString read = readColour(m_xml, m_palette);
            --depth; // read to its end
            if (colour.isEmpty())
                colour = read;
        }
    }
    readToEnd();
    if (colour.startsWith(placeholderColour))
        colour.clear();
    Fill& fill = m_sheet.background;
    fill = {colour, {}};
    if (index >= 0 && index < m_palette.backgrounds.size() &&
        !m_palette.backgrounds[index].css.isEmpty())
        fill.css = withPlaceholder(m_palette.backgrounds[index].css, colour);
}

void SheetReader::colour() {
    if (above() != Part::Fill || !isColour(m_xml.name()))
        return;
    const QString colour = readColour(m_xml, m_palette);
    readToEnd();
    if (m_colour && m_colour->isEmpty())
        *m_colour = colour;
}

void SheetReader::openedText() {
    Shape& shape = *m_shape;
    enter(Part::Text);
    shape.text = !shape.table;
    m_levels = inheritedLevels();
    m_numbered.fill(0);
    m_firstParagraph = true;
}

SlideText::Levels SheetReader::inheritedLevels() const {
    const QStringList& keys = m_shape->placeholder;
    // A table's cells keep their own styles over the presentation's, in a placeholder too.
    if (keys.isEmpty() || m_shape->table)
        return m_palette.defaults;
    SlideText::Levels levels = SlideText::over(
        keys.contains(QLatin1String("type:title")) ? m_palette.title : m_palette.body,
        m_palette.defaults);
    for (auto parent = m_parents.crbegin(); parent != m_parents.crend(); ++parent) {
        for (const QString& key : keys) {
            const auto found = (*parent)->placeholderLevels.constFind(key);
            if (found != (*parent)->placeholderLevels.cend()) {
                if (*found)
                    levels = SlideText::over(**found, levels);
                break;
            }
        }
    }
    return levels;
}

void SheetReader::openedParagraphProperties() {
    m_levelIndex = std::clamp(m_xml.attribute("lvl").toInt(), 0, SlideText::levelCount - 1);
    m_level = readLevel(m_xml, m_palette).over(m_levels[m_levelIndex]);
    readToEnd();
}

QString SheetReader::runColour() const {
    // A table's style colours its cells' text where a run names no colour.
    if (!m_runColour.isEmpty() || !m_shape->textColour.isEmpty() || m_tableStyle)
        return m_runColour;
    return m_level.colour.value_or(QString());
}

std::array<QString, 2> SheetReader::runTypefaces() const {
    std::array<QString, 2> typefaces = m_runFonts;
    const std::optional<QString> levels[] = {m_level.latinTypeface, m_level.eastAsianTypeface};
    for (int script = 0; script < 2; ++script) {
        if (typefaces[script].isEmpty() && levels[script])
            typefaces[script] = family(*levels[script], m_palette);
    }
    return typefaces;
}

double SheetReader::defaultSize() const {
    return m_level.size.value_or(18);
}

//! The bullet or number of the paragraph being closed; empty paragraphs have none.
QString SheetReader::bullet() {
    if (m_paragraphText.isEmpty())
        return {};
    // A paragraph ends the numbering of the levels below it, and its own unless it is numbered.
    std::fill(m_numbered.begin() + m_levelIndex + 1, m_numbered.end(), 0);
    const SlideText::Bullet bullet = m_level.bullet.value_or(SlideText::Bullet{});
    if (bullet.kind != SlideText::Bullet::Number)
        m_numbered[m_levelIndex] = 0;
    QString label;
    if (bullet.kind == SlideText::Bullet::Character)
        label = SlideText::bulletCharacter(bullet.text, m_level.font.value_or(QString()));
    else if (bullet.kind == SlideText::Bullet::Number)
        label = SlideText::numberLabel(bullet.text, bullet.start + m_numbered[m_levelIndex]++);
    return label.isEmpty()
               ? QString()
               : SlideText::bulletSpan(label, m_level, m_firstRunSize, m_firstRunColour);
}

void SheetReader::closeParagraph() {
    const double size = scaled(m_endSize > 0 ? m_endSize : defaultSize());
    QString& html = m_shape->paragraphs;
    const double lineSize = m_firstRunSize > 0 ? m_firstRunSize : size;
    // A text's first paragraph starts at its top inset, whatever space it asks for before it.
    SlideText::Level level = m_level;
    if (std::exchange(m_firstParagraph, false))
        level.before.reset();
    // The paragraph has no size of its own: its runs alone set its lines' height, not the
    // page's default size in the slide's typeface.
    write(html, QStringLiteral("<p style=\"font-size:0;margin:0") +
                    SlideText::paragraphStyle(level, lineSize, m_shape->lineReduction) +
                    QStringLiteral("\">") + bullet());
    // The paragraph's text was taken from the budget as it was read.
    if (m_paragraphText.isEmpty())
        write(html, QStringLiteral("<span style=\"font-size:") + QString::number(size, 'g', 6) +
                        QStringLiteral("pt\"><br/></span>"));
    else
        html += m_paragraphText;
    write(html, QStringLiteral("</p>"));
}

QString SheetReader::fieldText(const QString& kept) const {
    if (m_fieldType.isEmpty())
        return escaped(kept);
    if (m_fieldType == QLatin1String("slidenum") && m_fields.slide == 0)
        return slideNumberMark;
    return escaped(SlideText::fieldText(m_fieldType, kept, m_fields.slide, m_fields.now));
}

void SheetReader::write(QString& markup, const QString& text) {
    m_budget.takeMarkup(text.size());
    markup += text;
}

void SheetReader::closeShape() {
    Shape shape = std::move(*m_shape);
    m_shape.reset();
    // Without a frame of its own or a placeholder to take one from, a shape is never drawn.
    if (!shape.frame && shape.placeholder.isEmpty())
        return;
    m_budget.takeShape();
    if (shape.frame) {
        if (!m_placements.isEmpty()) {
            const Placement& placement = m_placements.last();
            *shape.frame = placement.placed(*shape.frame);
            shape.flips = {shape.flips.horizontal != placement.flips.horizontal,
                           shape.flips.vertical != placement.flips.vertical};
            shape.rotation =
                (placement.mirrored ? -shape.rotation : shape.rotation) + placement.rotation;
        }
        for (const QString& key : shape.placeholder)
            m_sheet.placeholders.insert(key, *shape.frame);
    }
    for (const QString& key : shape.placeholder) {
        m_sheet.placeholderLevels.insert(key, shape.levels);
        m_sheet.placeholderShapes.insert(key, m_sheet.shapes.size());
    }
    m_sheet.shapes.append(std::move(shape));
}

void SheetReader::closed() {
    switch (m_open.takeLast()) {
    case Part::Fill:
        m_colour = nullptr;
        break;
    case Part::Paragraph:
        closeParagraph();
        break;
    case Part::LineBreak:
        // At its size and in its typeface, so that a line it leaves empty keeps a line's
        // height and one it ends keeps its own.
        write(m_paragraphText,
              QStringLiteral("<span style=\"font-size:") +
                  QString::number(scaled(m_runSize > 0 ? m_runSize : defaultSize()), 'g', 6) +
                  QStringLiteral("pt") + fontFamily(runTypefaces()) +
                  QStringLiteral("\"><br/></span>"));
        break;
    case Part::CellBorder:
        m_border = nullptr;
        break;
    case Part::Cell:
        closeCell();
        break;
    case Part::Row:
        write(m_shape->paragraphs, QStringLiteral("</tr>"));
        break;
    case Part::Table:
        closeTable();
        break;
    case Part::Shape:
        closeShape();
        break;
    case Part::GroupProperties:
        // The group's own frame is read: its shapes are placed through it from here on.
        m_placements.last() =
            (m_placements.size() > 1 ? m_placements[m_placements.size() - 2] : Placement())
                .inside(m_group);
        m_budget.placedGroup();
        break;
    case Part::Group:
        m_placements.removeLast();
        break;
    default: // the others hold nothing to finish
        break;
    }
}

} // namespace Slides
