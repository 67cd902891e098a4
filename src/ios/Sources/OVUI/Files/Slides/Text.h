#pragma once

#include "Files/SlideText.h"

#include <QString>

#include <array>
#include <optional>

//! Text and list styles: typefaces, spacing and list levels as DrawingML gives them, and a text
//! box's start on the page.
namespace Slides {

struct Palette;
struct Shape;
class Xml;

//! A typeface as the page may name it: a theme's font resolved, and nothing but letters,
//! digits, blanks, hyphens and underscores, so that no other text reaches a style.
QString family(const QString& typeface, const Palette& palette);

//! A run's typefaces ahead of the slide's: the web engine finds each by fontconfig or takes the
//! next in the list. One not installed falls to the system's sans-serif family, as an office
//! suite draws it, and the slide's CJK family stays last for what that family lacks.
QString fontFamily(const std::array<QString, 2>& typefaces);

//! Spacing in points ("a:spcPts", in hundredths) or in lines ("a:spcPct", in thousandths of
//! a per cent).
void readSpacing(const Xml& xml, std::optional<SlideText::Spacing>& spacing);

//! One list level's properties (an "a:lvlNpPr" or a paragraph's "a:pPr"); the reader then
//! stands after its end.
SlideText::Level readLevel(Xml& xml, const Palette& palette);

//! The levels of a list style ("a:lstStyle", "p:titleStyle" …); the reader then stands after
//! its end.
SlideText::Levels readLevels(Xml& xml, const Palette& palette);

//! The text element's start: its place in the box by the anchor, its insets and its spacing.
QString textStart(const Shape& shape);

} // namespace Slides
