#pragma once

#include "Files/SlideText.h"
#include "Files/Slides/Fills.h"
#include "Files/Slides/Tables.h"

#include <QHash>
#include <QList>
#include <QString>

//! A master's theme (`Palette`), read from its theme part.
namespace Slides {

//! What a master gives its slides: the theme's colours under its names for them, and the list
//! styles of its title and body placeholders.
struct Palette {
    QHash<QString, QString> colours;  // "accent1" → "#4472c4"
    QHash<QString, QString> mappings; // "tx1" → "dk1"
    SlideText::Levels title;
    SlideText::Levels body;
    QList<Fill> backgrounds;       // the theme's, in the order a reference counts them
    QList<Fill> fills;             // the theme's fill styles, for shapes' references
    QList<LineStyle> lines;        // and its line styles
    QHash<QString, QString> fonts; // the theme's typefaces: "+mj-lt" → "Calibri Light"
    SlideText::Levels defaults;    // the presentation's default text style, in these colours
    QHash<QString, TableStyle> tableStyles; // the presentation's, by their ids, in these colours
    QList<QList<Shadow>> effects;           // the theme's effect styles, for shapes' references

    QString scheme(const QString& name) const { return colours.value(mappings.value(name, name)); }
};

Palette themeColours(const QByteArray& theme);

} // namespace Slides
