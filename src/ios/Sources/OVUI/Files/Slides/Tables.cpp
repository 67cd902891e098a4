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
    if (look.lastColumn && cell.column == columns - 1)
        apply("lastCol", true, false);
    if (look.firstColumn && cell.column == 0)
        apply("firstCol", true, false);
    if (look.lastRow && cell.row == rows - 1)
        apply("lastRow", false, true);
    if (look.firstRow && cell.row == 0)
        apply("firstRow", false, true);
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
