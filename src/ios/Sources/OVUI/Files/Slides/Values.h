#pragma once

#include <QString>

//! The numbers and text of a package as the page writes them: lengths in EMU as points, colours as
//! hex, text escaped.
namespace Slides {

constexpr double emuPerPoint = 12'700;

double number(const QString& text, double fallback = 0);

QString points(double emu);

//! A colour as the page writes it, "#" and six hex digits; anything else is no colour, so that
//! nothing of the package reaches a style but numbers and these.
QString hex(const QString& value);

QString escaped(const QString& text);

QString decimal(double value);

bool flag(const QString& value);

} // namespace Slides
