#pragma once

#include "Files/Slides/Values.h"

#include <QList>
#include <QString>

//! Fills, lines and shadows, and the colours they are drawn in: read from DrawingML, written as
//! CSS.
namespace Slides {

struct Palette;
class Xml;

//! A background or fill as CSS, or a picture by its relationship id.
struct Fill {
    QString css;
    QString picture;

    bool empty() const { return css.isEmpty() && picture.isEmpty(); }
};

//! The colour a theme's fill styles leave to whoever refers to them.
const QString placeholderColour = QStringLiteral("phClr");

//! A theme's line style: its width in EMU and its colour.
struct LineStyle {
    double width = 12'700;
    QString colour;
};

//! An outer or inner shadow ("a:outerShdw", "a:innerShdw"): its offset and blur in EMU, its
//! colour.
struct Shadow {
    double x = 0, y = 0, blur = 0;
    QString colour;
    bool inner = false;

    //! As one of CSS's box shadows (inner ones inset), or a text shadow.
    QString css() const {
        return (inner ? QStringLiteral("inset ") : QString()) + points(x) + QLatin1Char(' ') +
               points(y) + QLatin1Char(' ') + points(blur) + QLatin1Char(' ') + colour;
    }
};

//! Shadows as CSS: all as a box's, inner ones inset; the outer ones as text's, or as drawing
//! filters (whose blur is half a box shadow's).
QString boxShadow(const QList<Shadow>& shadows);

QString textShadow(const QList<Shadow>& shadows);

QString dropShadow(const QList<Shadow>& shadows);

bool isColour(QStringView name);

//! The colour an "a:srgbClr", "a:sysClr" or "a:schemeClr" element names, its modifiers
//! applied; the placeholder colour keeps its modifiers until it is known. Empty for other
//! elements; the reader then stands after the element's end.
QString readColour(Xml& xml, const Palette& palette);

//! `css` with the placeholder colour, and its modifiers, taken as `colour`.
QString withPlaceholder(const QString& css, const QString& colour);

//! A fill as the background of a box of `width` by `height` EMU, with the reach of a circular
//! gradient in it.
QString backgroundStyle(const QString& fill, double width, double height);

//! A fill ("a:solidFill", "a:gradFill", "a:pattFill", "a:blipFill"); the reader then stands
//! after its end.
Fill readFill(Xml& xml, const Palette& palette);

//! The fills of a style list; the reader then stands after its end. A theme's pictures are
//! its own and not the sheets', so they are left out.
QList<Fill> readFills(Xml& xml, const Palette& palette);

//! The line styles of a theme ("a:lnStyleLst"); the reader then stands after its end.
QList<LineStyle> readLines(Xml& xml, const Palette& palette);

//! An "a:effectLst": its first outer and first inner shadow, the others' effects left out; the
//! reader then stands after its end.
QList<Shadow> readEffects(Xml& xml, const Palette& palette);

//! A theme's effect styles ("a:effectStyleLst"): the shadows of each; the reader then stands
//! after its end.
QList<QList<Shadow>> readEffectStyles(Xml& xml, const Palette& palette);

//! A style reference's colour ("a:fillRef", "a:lnRef", "a:fontRef"): that of its first colour
//! child; the reader then stands after its end.
QString referenceColour(Xml& xml, const Palette& palette);

} // namespace Slides
