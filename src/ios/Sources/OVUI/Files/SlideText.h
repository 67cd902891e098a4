#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

//! How the slide converter sets a paragraph: the properties of its list level, merged from the
//! paragraph itself up through its shape's, layout's and master's list styles, and the label
//! of its bullet.
namespace SlideText {

struct Bullet {
    enum Kind { None, Character, Number };
    Kind kind = None;
    QString text; // the character, or the numbering scheme
    int start = 1;
};

//! Space before or after a paragraph: points, or a share of its lines.
struct Spacing {
    double value = 0;
    bool lines = false; // value is a share of one line
};

struct Level {
    std::optional<double> size;   // of the text, in points
    std::optional<QString> align; // "l", "ctr", "r", "just", "dist"
    std::optional<double> margin; // the text's start, in EMU
    std::optional<double> indent; // the first line's offset from it, in EMU
    std::optional<Bullet> bullet;
    std::optional<QString> font;         // the bullet's typeface
    std::optional<QString> bulletColour; // else the text's
    std::optional<double> bulletScale;   // of the text's size
    std::optional<Spacing> before, after;
    std::optional<Spacing> lineSpacing; // a line's height: points, or a share of single spacing
    std::optional<QString> colour;      // of runs that name none
    std::optional<QString> latinTypeface, eastAsianTypeface; // of runs that name none

    //! This level with each property it leaves open taken from `fallback`.
    Level over(const Level& fallback) const;
};

constexpr int levelCount = 9;
using Levels = std::array<Level, levelCount>;

Levels over(const Levels& own, const Levels& fallback);

//! The label of the paragraph numbered `number` (from 1) in `scheme`; arabic numbers with a
//! period for a scheme it does not know.
QString numberLabel(const QString& scheme, int number);

//! The bullet character as Unicode: the symbol typefaces keep their bullets on letters, and a
//! character no page can show (a control or private-area one, or a symbol face's letter it does
//! not know) is a plain bullet.
QString bulletCharacter(const QString& character, const QString& font);

//! The paragraph's style after its margin: alignment, start and first-line indent, the space
//! before and after it, a line being 1.2 times `size` points, and its lines' height less
//! `lineReduction` (a share of single spacing that shrinking on overflow took), the difference
//! from single spacing above the lines.
QString paragraphStyle(const Level& level, double size, double lineReduction = 0);

//! The bullet ahead of a paragraph's text: `label` escaped, at the text's size and colour, as
//! wide as the hanging indent so that the text starts at the margin.
QString bulletSpan(const QString& label, const Level& level, double size, const QString& colour);

//! The text a field ("a:fld") shows, as office suites fill it in: a slide's number, the date
//! and time of `now` in the format its type names ("datetime1" … "datetime13"), else the text it
//! keeps.
QString fieldText(const QString& type, const QString& kept, int slideNumber, const QDateTime& now);

} // namespace SlideText
