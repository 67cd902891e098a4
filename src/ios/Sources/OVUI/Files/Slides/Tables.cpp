#include "Files/Slides/Tables.h"

#include "Files/Slides/Deck.h"
#include "Files/Slides/Package.h"
#include "Files/Slides/Theme.h"

#include <QStringList>

namespace Slides {

namespace {

//! One border of a table style ("a:left" …: its "a:ln" or "a:lnRef"); the reader then stands
//! after its end.
LineStyle readTableBorder(Xml& xml, const Palette& palette) {
    LineStyle border;
    for (int depth = 0; xml.within(depth);) {
        if (depth == 1 && xml.is(drawingNS, "ln")) {
            border.width = number(xml.attribute("w"), border.width);
        } else if (depth == 2 && xml.is(drawingNS, "solidFill")) {
            border.colour = readFill(xml, palette).css;
            --depth; // read to its end
        } else if (depth == 1 && xml.is(drawingNS, "lnRef")) {
            const qsizetype index = xml.attribute("idx").toInt() - 1;
            const QString colour = referenceColour(xml, palette);
            --depth; // read to its end
            if (index >= 0 && index < palette.lines.size()) {
                border.width = palette.lines[index].width;
                border.colour = withPlaceholder(palette.lines[index].colour, colour);
            }
        }
    }
    return border;
}

//! One part of a table style; the reader then stands after its end.
TableRegion readTableRegion(Xml& xml, const Palette& palette) {
    static const QStringList sides{"left", "right", "top", "bottom", "insideH", "insideV"};
    TableRegion region;
    const auto onOff = [&](const char* name) -> std::optional<bool> {
        const QString value = xml.attribute(name);
        if (value.isEmpty())
            return std::nullopt;
        return value == QLatin1String("on");
    };
    bool text = false;
    for (int depth = 0; xml.within(depth);) {
        if (!xml.in(drawingNS))
            continue;
        const QStringView name = xml.name();
        if (depth == 1) {
            text = name == QLatin1String("tcTxStyle");
            if (text) {
                region.bold = onOff("b");
                region.italic = onOff("i");
            }
        } else if (text && isColour(name)) {
            // Its own colour before that of its font reference.
            const bool own = depth == 2;
            const QString colour = readColour(xml, palette);
            --depth; // read to its end
            if (own || !region.textColour)
                region.textColour = colour;
        } else if (depth == 3 && sides.contains(name)) {
            region.borders[sides.indexOf(name)] = readTableBorder(xml, palette);
            --depth; // read to its end
        } else if (depth == 3 && name == QLatin1String("noFill")) {
            region.fill = QString();
        } else if (depth == 3 &&
                   (name == QLatin1String("solidFill") || name == QLatin1String("gradFill") ||
                    name == QLatin1String("pattFill"))) {
            region.fill = readFill(xml, palette).css;
            --depth; // read to its end
        } else if (depth == 2 && name == QLatin1String("fillRef")) {
            const qsizetype index = xml.attribute("idx").toInt() - 1;
            const QString colour = referenceColour(xml, palette);
            --depth; // read to its end
            if (index >= 0 && index < palette.fills.size())
                region.fill = withPlaceholder(palette.fills[index].css, colour);
        }
    }
    return region;
}

} // namespace

QHash<QString, TableStyle> readTableStyles(const QByteArray& part, const Palette& palette) {
    QHash<QString, TableStyle> styles;
    if (part.isEmpty())
        return styles;
    Xml xml(part);
    while (xml.next()) {
        if (!xml.start() || !xml.is(drawingNS, "tblStyle"))
            continue;
        TableStyle& style = styles[xml.attribute("styleId")];
        for (int depth = 0; xml.within(depth);) {
            if (depth == 1 && xml.in(drawingNS)) {
                style.insert(xml.name().toString(), readTableRegion(xml, palette));
                --depth; // read to its end
            }
        }
    }
    return styles;
}

namespace {

//! A cell border of a built-in style in a scheme colour.
QString styleBorder(const char* side, int width, const QString& colour) {
    return QStringLiteral("<a:%1><a:ln w=\"%2\"><a:solidFill><a:schemeClr val=\"%3\"/>"
                          "</a:solidFill></a:ln></a:%1>")
        .arg(QLatin1String(side))
        .arg(width)
        .arg(colour);
}

//! Lines of 1 pt in a scheme colour round and between all cells.
QString everyLine(const QString& colour) {
    QString lines;
    for (const char* side : {"left", "right", "top", "bottom", "insideH", "insideV"})
        lines += styleBorder(side, 12'700, colour);
    return lines;
}

//! A part of a built-in style: its text's colour (bold when `bold`), its borders and its fill
//! (the scheme colour `fill`, lightened to `tint` thousandths of a per cent; none without one).
QString stylePart(const char* name, const QString& text, bool bold, const QString& borders,
                  const QString& fill = {}, int tint = 100'000) {
    QString part = QStringLiteral("<a:") + QLatin1String(name) + QLatin1Char('>');
    if (!text.isEmpty())
        part += QStringLiteral("<a:tcTxStyle%1><a:schemeClr val=\"%2\"/></a:tcTxStyle>")
                    .arg(bold ? QStringLiteral(" b=\"on\"") : QString(), text);
    part += QStringLiteral("<a:tcStyle><a:tcBdr>") + borders + QStringLiteral("</a:tcBdr>");
    if (!fill.isEmpty())
        part += QStringLiteral("<a:fill><a:solidFill><a:schemeClr val=\"%1\">%2</a:schemeClr>"
                               "</a:solidFill></a:fill>")
                    .arg(fill, tint < 100'000 ? QStringLiteral("<a:tint val=\"%1\"/>").arg(tint)
                                              : QString());
    return part + QStringLiteral("</a:tcStyle></a:") + QLatin1String(name) + QLatin1Char('>');
}

//! "Medium Style 2" in `colour`: the body in its light tint with bands a little darker, white
//! lines between all cells, the first and last rows and columns in the colour itself with white
//! bold text, and a wider white line under the first row and over the last.
QString mediumStyle2(const QString& colour) {
    const QString light = QStringLiteral("lt1");
    return stylePart("wholeTbl", QStringLiteral("dk1"), false, everyLine(light), colour, 20'000) +
           stylePart("band1H", {}, false, {}, colour, 40'000) +
           stylePart("band1V", {}, false, {}, colour, 40'000) +
           stylePart("lastCol", light, true, {}, colour) +
           stylePart("firstCol", light, true, {}, colour) +
           stylePart("lastRow", light, true, styleBorder("top", 38'100, light), colour) +
           stylePart("firstRow", light, true, styleBorder("bottom", 38'100, light), colour);
}

//! The built-in styles' parts by their ids.
QString builtInStyleParts(const QString& id) {
    static const QHash<QString, QString> mediumStyle2Colours{
        {"{073A0DAA-6AF3-43AB-8588-CEC1D06C72B9}", "dk1"},
        {"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}", "accent1"},
        {"{21E4AEA4-8DFA-4A89-87EB-49C32662AFE8}", "accent2"},
        {"{F5AB1C69-6EDB-4FF4-983F-18BD219EF322}", "accent3"},
        {"{00A15C55-8517-42AA-B614-E9B94910E393}", "accent4"},
        {"{7DF18680-E054-41AD-8BC1-D1AEF772440D}", "accent5"},
        {"{93296810-A885-4BE3-A3E7-6D5BEEA58F35}", "accent6"}};
    const QString normalised = id.toUpper();
    const auto colour = mediumStyle2Colours.constFind(normalised);
    if (colour != mediumStyle2Colours.cend())
        return mediumStyle2(*colour);
    // "No Style, No Grid" and "No Style, Table Grid": text in the text colour, no fill.
    if (normalised == QLatin1String("{2D5ABB26-0587-4C30-8999-92F81FD0307C}"))
        return stylePart("wholeTbl", QStringLiteral("tx1"), false, {});
    if (normalised == QLatin1String("{5940675A-B579-460E-94D1-54222C63F5DA}"))
        return stylePart("wholeTbl", QStringLiteral("tx1"), false,
                         everyLine(QStringLiteral("tx1")));
    return {};
}

} // namespace

std::optional<TableStyle> builtInTableStyle(const QString& id, const Palette& palette) {
    const QString parts = builtInStyleParts(id);
    if (parts.isEmpty())
        return std::nullopt;
    const QString list = QStringLiteral("<a:tblStyleLst xmlns:a=\"") + drawingNS +
                         QStringLiteral("\"><a:tblStyle styleId=\"s\">") + parts +
                         QStringLiteral("</a:tblStyle></a:tblStyleLst>");
    return readTableStyles(list.toUtf8(), palette).value(QStringLiteral("s"));
}

CellStyle styledCell(const TableCell& cell, const TableStyle& style, const TableLook& look,
                     int rows, int columns) {
    CellStyle result = cell.own;
    result.fill.clear();
    result.borders = {};
    // `rowsAcross` and `columnsAcross`: the part holds more than the cell's row or column,
    // with inside lines between its cells.
    const auto apply = [&](const char* name, bool rowsAcross, bool columnsAcross) {
        const auto found = style.constFind(QLatin1String(name));
        if (found == style.cend())
            return;
        const TableRegion& region = *found;
        if (region.fill)
            result.fill = *region.fill;
        if (region.textColour)
            result.textColour = *region.textColour;
        result.bold = region.bold.value_or(result.bold);
        result.italic = region.italic.value_or(result.italic);
        const std::optional<LineStyle> sides[] = {
            rowsAcross && cell.row > 0 ? region.borders[4] : region.borders[2],
            columnsAcross && cell.column < columns - 1 ? region.borders[5] : region.borders[1],
            rowsAcross && cell.row < rows - 1 ? region.borders[4] : region.borders[3],
            columnsAcross && cell.column > 0 ? region.borders[5] : region.borders[0]};
        for (int side = 0; side < 4; ++side) {
            if (sides[side])
                result.borders[side] = {sides[side]->width, sides[side]->colour};
        }
    };
    apply("wholeTbl", true, true);
    const int bodyRow = cell.row - look.firstRow, bodyColumn = cell.column - look.firstColumn;
    if (look.bandedColumns && bodyColumn >= 0)
        apply(bodyColumn % 2 ? "band2V" : "band1V", true, false);
    if (look.bandedRows && bodyRow >= 0)
        apply(bodyRow % 2 ? "band2H" : "band1H", false, true);
    const bool firstRow = look.firstRow && cell.row == 0;
    const bool lastRow = look.lastRow && cell.row == rows - 1;
    const bool firstColumn = look.firstColumn && cell.column == 0;
    const bool lastColumn = look.lastColumn && cell.column == columns - 1;
    if (lastColumn)
        apply("lastCol", true, false);
    if (firstColumn)
        apply("firstCol", true, false);
    if (lastRow)
        apply("lastRow", false, true);
    // A corner is a part of one cell where a row and a column the table shows meet.
    if (lastRow && lastColumn)
        apply("seCell", false, false);
    if (lastRow && firstColumn)
        apply("swCell", false, false);
    if (firstRow)
        apply("firstRow", false, true);
    if (firstRow && lastColumn)
        apply("neCell", false, false);
    if (firstRow && firstColumn)
        apply("nwCell", false, false);
    if (cell.ownFill)
        result.fill = cell.own.fill;
    for (int side = 0; side < 4; ++side) {
        if (cell.ownBorders[side])
            result.borders[side] = cell.own.borders[side];
    }
    return result;
}

QString tableStart(const Shape& shape) {
    double width = 0;
    QString columns;
    for (const double column : shape.columns) {
        width += column;
        columns += QStringLiteral("<col style=\"width:") + points(column) + QStringLiteral("\"/>");
    }
    // Without a grid the cells share the frame's width.
    if (columns.isEmpty())
        return QStringLiteral("<table style=\"border-collapse:collapse;width:100%\">");
    return QStringLiteral("<table style=\"border-collapse:collapse;table-layout:fixed;width:") +
           points(width) + QStringLiteral("\"><colgroup>") + columns +
           QStringLiteral("</colgroup>");
}

} // namespace Slides
