#pragma once

#include "Files/Slides/Fills.h"
#include "Files/Slides/Values.h"

#include <QHash>
#include <QString>

#include <array>
#include <optional>

//! Tables: the presentation's table styles, a cell's look under them, and a table's start on the
//! page.
namespace Slides {

struct Palette;
struct Shape;

//! One part of a table style ("a:wholeTbl", "a:firstRow" …), each look unset where it names
//! none: its cells' fill, their borders (left, right, top, bottom, then inside across and
//! down; no colour for none) and their text.
struct TableRegion {
    std::optional<QString> fill;
    std::array<std::optional<LineStyle>, 6> borders;
    std::optional<QString> textColour;
    std::optional<bool> bold, italic;
};

//! A table style's parts by their names.
using TableStyle = QHash<QString, TableRegion>;

//! The presentation's table styles ("a:tblStyleLst") by their ids.
QHash<QString, TableStyle> readTableStyles(const QByteArray& part, const Palette& palette);

//! One of the styles office suites keep built in, which a table may name by its id without the
//! presentation writing it into its table style part, in these colours; none for another id.
std::optional<TableStyle> builtInTableStyle(const QString& id, const Palette& palette);

//! A table cell's own look, read from its properties after its text.
struct CellStyle {
    struct Border {
        double width = 12'700;
        QString colour; // none: no border on that side
    };
    QString fill;
    std::array<Border, 4> borders; // top, right, bottom, left
    std::array<double, 4> margins{45'720, 91'440, 45'720, 91'440};
    QString anchor;
    // What its table's style gives its text: its runs without a colour of their own take it.
    QString textColour;
    bool bold = false, italic = false;

    //! The side a border element ("a:lnT" …) draws; -1 for another element.
    static int side(QStringView name) {
        static const QStringList names{"lnT", "lnR", "lnB", "lnL"};
        return int(names.indexOf(name));
    }

    //! The cell's inline style.
    QString css() const {
        static const char* sides[] = {"top", "right", "bottom", "left"};
        static const QHash<QString, QString> alignments{{"ctr", "middle"}, {"b", "bottom"}};
        QString style = QStringLiteral("padding:") + points(margins[0]) + QLatin1Char(' ') +
                        points(margins[1]) + QLatin1Char(' ') + points(margins[2]) +
                        QLatin1Char(' ') + points(margins[3]) + QStringLiteral(";vertical-align:") +
                        alignments.value(anchor, QStringLiteral("top"));
        for (int side = 0; side < 4; ++side) {
            if (!borders[side].colour.isEmpty())
                style += QStringLiteral(";border-") + QLatin1String(sides[side]) +
                         QLatin1Char(':') + points(borders[side].width) +
                         QStringLiteral(" solid ") + borders[side].colour;
        }
        if (!fill.isEmpty())
            style += QStringLiteral(";background:") + fill;
        if (!textColour.isEmpty())
            style += QStringLiteral(";color:") + textColour;
        if (bold)
            style += QStringLiteral(";font-weight:bold");
        if (italic)
            style += QStringLiteral(";font-style:italic");
        return style;
    }
};

//! Which parts of its style a table shows ("a:tblPr").
struct TableLook {
    bool firstRow = false, lastRow = false, firstColumn = false, lastColumn = false;
    bool bandedRows = false, bandedColumns = false;
};

//! A cell read and waiting for its table's end, where its place in the table is known.
struct TableCell {
    qsizetype styleAt = 0; // where its style goes in the table's markup
    int row = 0, column = 0;
    CellStyle own;
    std::array<bool, 4> ownBorders{}; // top, right, bottom, left
    bool ownFill = false;
};

//! A cell's look under its table's style, the cell's own properties over it: the whole table,
//! then banded columns and rows, the last and first column, the last row, the bottom corners,
//! the first row and the top corners.
CellStyle styledCell(const TableCell& cell, const TableStyle& style, const TableLook& look,
                     int rows, int columns);

QString tableStart(const Shape& shape);

} // namespace Slides
