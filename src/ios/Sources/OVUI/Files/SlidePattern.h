#pragma once

#include <QString>

//! The preset patterns of DrawingML's pattern fills ("a:pattFill"): each an 8 × 8 tile of
//! foreground and background pixels, repeated as office suites draw it, one tile to 8 pixels
//! (6 points).
namespace SlidePattern {

//! The pattern as a CSS background layer in `foreground` and `background` ("#rrggbb" or
//! "#rrggbbaa"): its tile, an inline drawing, repeated from the box's corner. Empty for a preset
//! the format does not define.
QString background(const QString& preset, const QString& foreground, const QString& background);

} // namespace SlidePattern
