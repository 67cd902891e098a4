#pragma once

#include <QString>

//! How the slide converter applies a colour's modifiers (DrawingML's shade, tint, luminance,
//! saturation, hue and opacity changes, each a child of the colour element).
namespace SlideColour {

//! Whether `name` is a modifier this applies.
bool isModifier(QStringView name);

//! A modifier as `modified` reads it, after the others: "/name=value".
QString modifier(QStringView name, double value);

//! `colour` ("#rrggbb" or "#rrggbbaa") with `modifiers` (as `modifier` writes them) applied in
//! order; "#rrggbb" when the result is opaque, else with its opacity as two more digits. Empty
//! for no colour.
QString modified(const QString& colour, QStringView modifiers);

} // namespace SlideColour
