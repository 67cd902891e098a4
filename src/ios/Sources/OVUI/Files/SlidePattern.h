#pragma once

#include <QString>

//! The preset patterns of DrawingML's pattern fills ("a:pattFill"): each an 8 × 8 tile of
//! foreground and background pixels, repeated as office suites draw it on screen, one tile to 8
//! of the screen's pixels whatever the zoom.
namespace SlidePattern {

//! The custom property by which the page states the length of one screen pixel in its own
//! units.
const QString screenPixel = QStringLiteral("--screen-pixel");

//! The pattern as a CSS background layer in `foreground` and `background` ("#rrggbb" or
//! "#rrggbbaa"): its tile, an inline drawing, repeated from the box's corner. Empty for a preset
//! the format does not define.
QString background(const QString& preset, const QString& foreground, const QString& background);

} // namespace SlidePattern
