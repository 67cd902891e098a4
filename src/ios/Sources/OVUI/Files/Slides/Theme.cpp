#include "Files/Slides/Theme.h"

#include "Files/Slides/Package.h"

#include <QSet>

namespace Slides {

Palette themeColours(const QByteArray& theme) {
    static const QSet<QString> names{"dk1",     "lt1",     "dk2",     "lt2",
                                     "accent1", "accent2", "accent3", "accent4",
                                     "accent5", "accent6", "hlink",   "folHlink"};
    Palette palette;
    palette.mappings = {{"bg1", "lt1"}, {"tx1", "dk1"}, {"bg2", "lt2"}, {"tx2", "dk2"}};
    Xml xml(theme);
    QString current;
    QString fonts; // the reference prefix of the theme's fonts being read
    while (xml.next()) {
        if (!xml.start() || !xml.in(drawingNS))
            continue;
        const QString name = xml.name().toString();
        if (names.contains(name))
            current = name;
        else if (name == QLatin1String("majorFont") || name == QLatin1String("minorFont"))
            fonts = name.startsWith(QLatin1String("maj")) ? QStringLiteral("+mj-")
                                                          : QStringLiteral("+mn-");
        else if (!fonts.isEmpty() &&
                 (name == QLatin1String("latin") || name == QLatin1String("ea")))
            palette.fonts.insert(
                fonts + (name == QLatin1String("ea") ? QStringLiteral("ea") : QStringLiteral("lt")),
                xml.attribute("typeface"));
        else if (name == QLatin1String("fontScheme") || name == QLatin1String("fmtScheme"))
            current.clear(); // the scheme's colours end; the styles' own follow
        else if (!current.isEmpty() && name == QLatin1String("srgbClr"))
            palette.colours.insert(current, hex(xml.attribute("val")));
        else if (!current.isEmpty() && name == QLatin1String("sysClr"))
            palette.colours.insert(current, hex(xml.attribute("lastClr")));
        else if (name == QLatin1String("bgFillStyleLst"))
            palette.backgrounds = readFills(xml, palette);
        else if (name == QLatin1String("fillStyleLst"))
            palette.fills = readFills(xml, palette);
        else if (name == QLatin1String("lnStyleLst"))
            palette.lines = readLines(xml, palette);
        else if (name == QLatin1String("effectStyleLst"))
            palette.effects = readEffectStyles(xml, palette);
    }
    return palette;
}

} // namespace Slides
