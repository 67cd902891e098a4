#pragma once

#include "Files/SlideText.h"
#include "Files/Slides/Budget.h"
#include "Files/Slides/Deck.h"
#include "Files/Slides/Package.h"
#include "Files/Slides/Tables.h"
#include "Files/Slides/Theme.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>

//! The reader of one slide, layout or master into its sheet: groups, shapes, their geometry,
//! fills, text and tables.
namespace Slides {

//! What an open element is to the sheet's reader. Elements it reads nothing of, or reads only by
//! what they belong to, are Other.
enum class Part : quint8 {
    Other,
    Group,
    GroupProperties,
    GroupFrame,
    Shape,
    ShapeProperties,
    ShapeFrame,
    Geometry,
    Path,
    Outline,
    Fill,
    Table,
    Row,
    Cell,
    CellProperties,
    CellBorder,
    Text,
    Paragraph,
    Run,
    LineBreak, // read as a run: its properties give it its size
    RunProperties,
};

//! Reads one sheet. The open elements are kept as a stack of what each is, so nesting of any
//! depth needs no recursion.
class SheetReader {
public:
    //! `parents`: the sheets whose placeholders this one's take after, nearest first.
    //! `slide`: the number of the slide it reads and when its fields are filled in; none for
    //! a layout or master, whose slide numbers are marked for each slide to fill in.
    SheetReader(const QByteArray& bytes, const Palette& palette, Budget& budget,
                QList<const Sheet*> parents = {}, const Fields& slide = {})
        : m_xml(bytes), m_palette(palette), m_budget(budget), m_parents(std::move(parents)),
          m_fields(slide) {}

    Sheet read() {
        while (m_xml.next()) {
            if (m_xml.start())
                opened();
            else
                closed();
        }
        return std::move(m_sheet);
    }

private:
    void opened();
    void closed();
    void openedInShape();
    void openedInText();
    void openedCell();
    void openedCellProperties();
    //! One command or point of a custom geometry's path.
    void pathStep(QString& data);
    //! An arc ("a:arcTo") from the pen, in SVG; the pen then stands at its end.
    QString arc();
    void closeCell();
    //! A table's look and the style it names ("a:tblPr").
    void readTableProperties();
    //! Writes each cell's style into the table's markup, in its table style's parts.
    void closeTable();
    //! An offset ("off", "chOff") or a size ("ext", "chExt") into `frame`.
    void read(Frame& frame);
    void colour();
    void openedText();
    void openedParagraphProperties();
    QString bullet();
    void closeParagraph();
    void closeShape();
    //! A shape's references to the theme's fill, line and font styles ("p:style"), each in
    //! the colour it names; its own fill and outline come first.
    void readStyleReferences();
    //! A background's reference to one of the theme's, in the colour it names.
    void readBackgroundReference();
    //! A run's text as the page shows it: escaped, a field's filled in.
    QString fieldText(const QString& kept) const;
    //! Appends markup made of what was read, taken from the budget as it grows.
    void write(QString& markup, const QString& text);
    //! The list style a shape's text starts from: its placeholder's on the layout, then on the
    //! master, then the master's title or body style; none for other shapes.
    SlideText::Levels inheritedLevels() const;
    //! A run's size when it names none: its level's, else 18 points.
    double defaultSize() const;
    double scaled(double size) const { return size * m_shape->fontScale; }
    //! A run's colour: its own, else its level's unless its shape's style names one.
    QString runColour() const;
    //! A run's typefaces: its own, else its level's.
    std::array<QString, 2> runTypefaces() const;
    //! What the element `generations` above the one being read is; Other past the root.
    Part above(int generations = 1) const {
        const qsizetype at = m_open.size() - 1 - generations;
        return at >= 0 ? m_open[at] : Part::Other;
    }
    //! Whether the element being read lies inside one that is `part`.
    bool inside(Part part) const {
        return m_open.size() > 1 && m_open.lastIndexOf(part, m_open.size() - 2) >= 0;
    }
    //! The element being read is `part`, until its end.
    void enter(Part part) { m_open.last() = part; }
    //! The element being read was read to its end.
    void readToEnd() { m_open.removeLast(); }

    Xml m_xml;
    const Palette& m_palette;
    Budget& m_budget;
    QList<const Sheet*> m_parents;
    SlideText::Levels m_levels; // of the text being read
    SlideText::Level m_level;   // of the paragraph being read
    int m_levelIndex = 0;
    std::array<int, SlideText::levelCount> m_numbered{}; // paragraphs numbered so far, per level
    bool m_firstParagraph = false; // the paragraph being read is its text's first
    double m_firstRunSize = 0;
    QString m_firstRunColour;
    Sheet m_sheet;
    //! What each open element is, the root first: the one being read and what it belongs to.
    QList<Part> m_open;
    Group m_group;                 // the group whose properties are being read
    QList<Placement> m_placements; // one for each open group, the innermost last
    qsizetype m_cellStart = 0;
    bool m_mergedCell = false;
    CellStyle::Border* m_border = nullptr;
    CellStyle m_cellStyle;
    TableCell m_cell;                         // the cell being read
    QList<TableCell> m_cells;                 // the table's cells read so far
    const TableStyle* m_tableStyle = nullptr; // the style the table names; none without one
    std::optional<TableStyle> m_builtInStyle; // that style when the suites keep it built in
    TableLook m_tableLook;
    int m_row = -1, m_column = 0; // of the cell being read; its column counts the grid
    std::optional<Shape> m_shape;
    QPointF m_pen;          // where the path being read stands
    QPointF m_subpathStart; // and where its last "a:moveTo" went
    bool m_startsSubpath = false;
    QString* m_colour = nullptr;
    QString m_paragraphText;
    double m_endSize = 0;
    QString m_runStyle;
    double m_runSize = 0;
    QString m_runColour;
    QString m_runHighlight;
    QString m_runPattern;              // the background that fills its letters
    std::array<QString, 2> m_runFonts; // latin, East Asian
    QString m_runShadow;               // its outer shadow as a text shadow
    QString m_fieldType;               // of the run being read when it is a field
    Fields m_fields;
};

} // namespace Slides
