#pragma once

#include "Files/Slides/Deck.h"

#include <QList>
#include <QString>

//! Shape geometry on the page: presets and their outlines, custom paths, lines and connectors
//! with their dashes, caps and ends, flips and rotation.
namespace Slides {

//! Which of a shape's adjustments a guide's name sets; -1 for none.
int adjustmentIndex(const QString& name);

//! A preset dash ("a:prstDash") as dash and gap lengths in line widths; none for a solid line.
QList<double> presetDashes(const QString& name);

//! A line's cap ("rnd", "sq", "flat") as SVG's stroke-linecap; none for another.
QString lineCap(const QString& cap);

//! A line, connector or elbow connector: drawn along its frame, not as a box around it.
bool drawnAsLine(const Shape& shape);

//! An outline's colour: its own, else black.
QString lineColour(const Shape& shape);

//! The drawing reaches past the frame by the stroke's width, so that a line of no height or
//! width still shows, and shows its ends past it; its view box keeps the frame's pixels as its
//! coordinates.
QString lineDrawing(const Shape& shape, const Frame& frame);

bool plainColour(const QString& fill);

//! A custom shape's paths as a mask over its frame: what SVG cannot fill with (a CSS gradient,
//! a picture) is drawn in a layer cut to them. Numbers and path commands only, as a data URL.
QString pathMask(const Shape& shape, const Frame& frame);

//! A custom shape's paths, filled and outlined, behind its text; empty for other shapes.
QString pathDrawing(const Shape& shape, const Frame& frame);

//! Rotation and flips as a CSS transform. Text is never mirrored: a vertical flip turns it
//! upside down and a horizontal one leaves it; a line carries its flips in its path.
QString transform(const Shape& shape);

//! A preset's outline other than a box's: the radius of its round corners in EMU, or the
//! corners of the polygon it is cut to, in per cent of the box; neither for a box.
struct Cut {
    double radius = 0;
    QList<QPointF> corners;
};

Cut presetCut(const Shape& shape, const Frame& frame);

//! The preset's outline as the box's style: round corners, or the polygon it is cut to.
QString outline(const Shape& shape, const Frame& frame);

//! A box's dashed outline, which a border cannot draw in the suites' dash lengths: a drawing
//! over the box, inside its edge as a border is, of its rectangle, ellipse, round corners or
//! polygon (cut like the box). Empty for a solid or no outline.
QString dashedOutline(const Shape& shape, const Frame& frame);

//! Whether a shape draws anything but its text: a fill, a picture or an outline.
bool drawsItself(const Shape& shape);

} // namespace Slides
