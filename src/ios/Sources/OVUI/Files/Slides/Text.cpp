#include "Files/Slides/Text.h"

#include "Files/Slides/Deck.h"
#include "Files/Slides/Fills.h"
#include "Files/Slides/Geometry.h"
#include "Files/Slides/Package.h"
#include "Files/Slides/Theme.h"

#include <QRegularExpression>

#include <algorithm>

namespace Slides {

QString family(const QString& typeface, const Palette& palette) {
    QString name = typeface.startsWith(QLatin1Char('+')) ? palette.fonts.value(typeface) : typeface;
    name.removeIf([](QChar character) {
        return !character.isLetterOrNumber() && character != QLatin1Char(' ') &&
               character != QLatin1Char('-') && character != QLatin1Char('_');
    });
    return name.trimmed();
}

QString fontFamily(const std::array<QString, 2>& typefaces) {
    QString families;
    for (const QString& typeface : typefaces) {
        if (!typeface.isEmpty())
            families += QLatin1Char('\'') + typeface + QStringLiteral("',");
    }
    return families.isEmpty() ? QString()
                              : QStringLiteral(";font-family:") + families +
                                    QStringLiteral("sans-serif,'Noto Sans CJK SC'");
}

void readSpacing(const Xml& xml, std::optional<SlideText::Spacing>& spacing) {
    const double value = std::clamp(number(xml.attribute("val")), 0.0, 1'000'000.0);
    if (xml.name() == QLatin1String("spcPts"))
        spacing = SlideText::Spacing{value / 100, false};
    else if (xml.name() == QLatin1String("spcPct"))
        spacing = SlideText::Spacing{value / 100'000, true};
}

SlideText::Level readLevel(Xml& xml, const Palette& palette) {
    SlideText::Level level;
    const auto length = [&](const char* name) -> std::optional<double> {
        bool ok = false;
        const double value = xml.attribute(name).toDouble(&ok);
        return ok ? std::optional(value) : std::nullopt;
    };
    level.margin = length("marL");
    level.indent = length("indent");
    if (!xml.attribute("algn").isEmpty())
        level.align = xml.attribute("algn");
    bool bulletColour = false;
    bool runProperties = false;
    std::optional<SlideText::Spacing>* spacing = nullptr;
    for (int depth = 0; xml.within(depth);) {
        if (!xml.in(drawingNS))
            continue;
        if (depth == 2 && spacing)
            readSpacing(xml, *spacing);
        if (depth == 2 && runProperties && xml.name() == QLatin1String("latin"))
            level.latinTypeface = xml.attribute("typeface");
        else if (depth == 2 && runProperties && xml.name() == QLatin1String("ea"))
            level.eastAsianTypeface = xml.attribute("typeface");
        if (depth == 3 && runProperties && isColour(xml.name())) {
            const QString colour = readColour(xml, palette);
            --depth; // read to its end
            if (!level.colour && !colour.isEmpty())
                level.colour = colour;
            continue;
        }
        if (depth == 2 && bulletColour && isColour(xml.name())) {
            const QString colour = readColour(xml, palette);
            --depth; // read to its end
            if (!level.bulletColour && !colour.isEmpty())
                level.bulletColour = colour;
            continue;
        }
        if (depth != 1)
            continue;
        const QStringView name = xml.name();
        bulletColour = name == QLatin1String("buClr");
        runProperties = name == QLatin1String("defRPr");
        spacing = name == QLatin1String("spcBef")   ? &level.before
                  : name == QLatin1String("spcAft") ? &level.after
                  : name == QLatin1String("lnSpc")  ? &level.lineSpacing
                                                    : nullptr;
        if (name == QLatin1String("buNone"))
            level.bullet = SlideText::Bullet{};
        else if (name == QLatin1String("buChar"))
            level.bullet = {SlideText::Bullet::Character, xml.attribute("char"), 1};
        else if (name == QLatin1String("buAutoNum"))
            level.bullet = {SlideText::Bullet::Number, xml.attribute("type"),
                            std::clamp(xml.attribute("startAt").toInt(), 1, 32'767)};
        else if (name == QLatin1String("buFont"))
            level.font = xml.attribute("typeface");
        else if (name == QLatin1String("buSzPct") && length("val"))
            level.bulletScale = std::clamp(*length("val"), 25'000.0, 400'000.0) / 100'000;
        else if (name == QLatin1String("defRPr") && length("sz"))
            level.size = *length("sz") / 100;
    }
    return level;
}

SlideText::Levels readLevels(Xml& xml, const Palette& palette) {
    static const QRegularExpression levelName(QStringLiteral("^lvl([1-9])pPr$"));
    SlideText::Levels levels;
    for (int depth = 0; xml.within(depth);) {
        const QRegularExpressionMatch level = levelName.match(xml.name());
        if (depth == 1 && xml.in(drawingNS) && level.hasMatch()) {
            levels[level.captured(1).toInt() - 1] = readLevel(xml, palette);
            --depth; // read to its end
        }
    }
    return levels;
}

QString textStart(const Shape& shape) {
    const QString margins =
        shape.anchor == QLatin1String("ctr") ? QStringLiteral("margin-top:auto;margin-bottom:auto")
        : shape.anchor == QLatin1String("b") ? QStringLiteral("margin-top:auto")
                                             : QStringLiteral("margin-bottom:auto");
    QString html = QStringLiteral("<div style=\"") + margins + QStringLiteral(";padding:") +
                   points(shape.insets[0]) + QLatin1Char(' ') + points(shape.insets[1]) +
                   QLatin1Char(' ') + points(shape.insets[2]) + QLatin1Char(' ') +
                   points(shape.insets[3]) + QStringLiteral(";overflow-wrap:anywhere");
    if (!shape.textColour.isEmpty())
        html += QStringLiteral(";color:") + shape.textColour;
    // A shape that draws nothing of its own casts its shadow with its text.
    if (!drawsItself(shape) && !textShadow(shape.shadows).isEmpty())
        html += QStringLiteral(";text-shadow:") + textShadow(shape.shadows);
    // The page script shrinks a text element without a transform of its own to its box: one
    // that asks for none overflows it, as it does on a slide show.
    if (!shape.shrinks)
        html += QStringLiteral(";transform:none");
    // Shrinking on overflow took this much of the slide's spacing of 1.2 lines.
    if (shape.lineReduction > 0)
        html += QStringLiteral(";line-height:") +
                QString::number(1.2 * (1 - shape.lineReduction), 'g', 4);
    return html + QStringLiteral("\">");
}

} // namespace Slides
