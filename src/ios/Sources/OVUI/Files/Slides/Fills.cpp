#include "Files/Slides/Fills.h"

#include "Files/SlideColour.h"
#include "Files/SlidePattern.h"
#include "Files/Slides/Package.h"
#include "Files/Slides/Theme.h"

#include <QRegularExpression>
#include <QUrl>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace Slides {

QString boxShadow(const QList<Shadow>& shadows) {
    QStringList css;
    for (const Shadow& shadow : shadows)
        css.append(shadow.css());
    return css.join(QLatin1Char(','));
}

QString textShadow(const QList<Shadow>& shadows) {
    QStringList css;
    for (const Shadow& shadow : shadows) {
        if (!shadow.inner)
            css.append(shadow.css());
    }
    return css.join(QLatin1Char(','));
}

QString dropShadow(const QList<Shadow>& shadows) {
    QString css;
    for (Shadow shadow : shadows) {
        if (shadow.inner)
            continue;
        shadow.blur /= 2;
        css += QStringLiteral("drop-shadow(") + shadow.css() + QStringLiteral(") ");
    }
    return css.trimmed();
}

bool isColour(QStringView name) {
    return name == QLatin1String("srgbClr") || name == QLatin1String("sysClr") ||
           name == QLatin1String("schemeClr");
}

QString readColour(Xml& xml, const Palette& palette) {
    const QStringView name = xml.name();
    if (!isColour(name))
        return {};
    const QString value = xml.attribute("val");
    const QString base = name == QLatin1String("srgbClr")  ? hex(value)
                         : name == QLatin1String("sysClr") ? hex(xml.attribute("lastClr"))
                         : value == placeholderColour      ? placeholderColour
                                                           : palette.scheme(value);
    QString modifiers;
    for (int depth = 0; xml.within(depth);) {
        if (depth == 1 && xml.in(drawingNS) && SlideColour::isModifier(xml.name()))
            modifiers += SlideColour::modifier(xml.name(), number(xml.attribute("val")));
    }
    if (base == placeholderColour)
        return base + modifiers;
    return modifiers.isEmpty() ? base : SlideColour::modified(base, modifiers);
}

QString withPlaceholder(const QString& css, const QString& colour) {
    static const QRegularExpression placeholder(placeholderColour +
                                                QStringLiteral("((?:/[A-Za-z]+=[-0-9.e+]+)*)"));
    static const QString drawingStart = QStringLiteral("url('data:");
    QString result;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(css)) {
        result += css.mid(at, match.capturedStart() - at);
        QString replaced = SlideColour::modified(colour, match.capturedView(1));
        // Inside a pattern's tile, an inline drawing's address, the colour is written encoded.
        const qsizetype drawing = css.lastIndexOf(drawingStart, match.capturedStart());
        if (drawing >= 0 && css.indexOf(QStringLiteral("')"), drawing) > match.capturedStart())
            replaced = replaced.isEmpty() ? QStringLiteral("none")
                                          : QString::fromLatin1(QUrl::toPercentEncoding(replaced));
        result += replaced;
        at = match.capturedEnd();
    }
    return result + css.mid(at);
}

namespace {

//! How far a circular gradient reaches: half its box's diagonal, which a box states as this
//! custom property wherever the centre stands; without it, the farthest corner.
const QString halfDiagonal = QStringLiteral("--half-diagonal");

//! A gradient's stops in CSS: out from `centre` (an "at" position, none for the middle) in
//! a circle or an ellipse, or along a line at `angle` degrees clockwise from the
//! left-to-right direction.
struct Gradient {
    QStringList stops;
    double angle = 0;
    bool radial = false;
    bool circle = false;
    QString centre;

    QString css() const {
        if (stops.size() < 2)
            return stops.value(0).section(QLatin1Char(' '), 0, 0);
        const QString joined = stops.join(QLatin1Char(','));
        if (!radial)
            return QStringLiteral("linear-gradient(") + decimal(angle + 90) +
                   QStringLiteral("deg,") + joined + QLatin1Char(')');
        QString shape;
        // An office suite ends a circle half the box's diagonal out: the farthest corner only
        // from the box's middle.
        if (circle)
            shape = centre.isEmpty() ? QStringLiteral("circle farthest-corner")
                                     : QStringLiteral("circle var(") + halfDiagonal +
                                           QStringLiteral(",farthest-corner)");
        if (!centre.isEmpty())
            shape += QStringLiteral(" at ") + centre;
        return QStringLiteral("radial-gradient(") +
               (shape.isEmpty() ? QString() : shape.trimmed() + QLatin1Char(',')) + joined +
               QLatin1Char(')');
    }
};

} // namespace

QString backgroundStyle(const QString& fill, double width, double height) {
    QString style = QStringLiteral(";background:") + fill;
    if (fill.contains(halfDiagonal))
        style += QLatin1Char(';') + halfDiagonal + QLatin1Char(':') +
                 points(std::hypot(width, height) / 2);
    return style;
}

namespace {

//! The middle of a path gradient's focus ("a:fillToRect", insets from each side in
//! thousandths of a per cent) as a CSS position; none for the box's middle.
QString focus(const Xml& xml) {
    const double left = number(xml.attribute("l")), right = number(xml.attribute("r"));
    const double top = number(xml.attribute("t")), bottom = number(xml.attribute("b"));
    const double x = (left + 100'000 - right) / 2'000, y = (top + 100'000 - bottom) / 2'000;
    if (x == 50 && y == 50)
        return {};
    return decimal(x) + QStringLiteral("% ") + decimal(y) + QLatin1Char('%');
}

//! A pattern's tile in its colours, black on white where it names none; a theme's keeps the
//! colour it leaves to a reference until `withPlaceholder` gives it.
QString patternCSS(const QString& preset, const QString& foreground, const QString& background) {
    const QString front = foreground.isEmpty() ? QStringLiteral("#000000") : foreground;
    const QString back = background.isEmpty() ? QStringLiteral("#FFFFFF") : background;
    const QString tile = SlidePattern::background(preset, front, back);
    return tile.isEmpty() ? back : tile;
}

} // namespace

Fill readFill(Xml& xml, const Palette& palette) {
    const QStringView kind = xml.name();
    const bool gradientFill = kind == QLatin1String("gradFill");
    const bool pattern = kind == QLatin1String("pattFill");
    const QString preset = xml.attribute("prst");
    Fill fill;
    Gradient gradient;
    QString position;
    std::array<QString, 2> patternColours; // foreground, background
    bool patternBackground = false;
    for (int depth = 0; xml.within(depth);) {
        if (!xml.in(drawingNS))
            continue;
        const QStringView name = xml.name();
        if (isColour(name)) {
            const QString colour = readColour(xml, palette);
            --depth; // read to its end
            if (gradientFill && depth == 2)
                gradient.stops.append(colour + QLatin1Char(' ') + position);
            else if (!gradientFill && !pattern && depth == 0 && fill.css.isEmpty())
                fill.css = colour;
            else if (pattern && depth == 1)
                patternColours[patternBackground] = colour;
        } else if (pattern && depth == 1) {
            patternBackground = name == QLatin1String("bgClr");
        } else if (gradientFill && depth == 2 && name == QLatin1String("gs")) {
            position = decimal(number(xml.attribute("pos")) / 1000) + QLatin1Char('%');
        } else if (gradientFill && depth == 1 && name == QLatin1String("lin")) {
            gradient.angle = number(xml.attribute("ang")) / 60'000;
        } else if (gradientFill && depth == 1 && name == QLatin1String("path")) {
            gradient.radial = true;
            gradient.circle = xml.attribute("path") == QLatin1String("circle");
        } else if (gradientFill && depth == 2 && name == QLatin1String("fillToRect")) {
            gradient.centre = focus(xml);
        } else if (!gradientFill && depth == 1 && name == QLatin1String("blip")) {
            fill.picture = xml.attribute(officeRelationshipsNS, "embed");
        }
    }
    if (gradientFill)
        fill.css = gradient.css();
    if (pattern)
        fill.css = patternCSS(preset, patternColours[0], patternColours[1]);
    return fill;
}

QList<Fill> readFills(Xml& xml, const Palette& palette) {
    QList<Fill> fills;
    for (int depth = 0; xml.within(depth);) {
        if (depth == 1) {
            fills.append(readFill(xml, palette));
            fills.last().picture.clear();
            --depth; // read to its end
        }
    }
    return fills;
}

QList<LineStyle> readLines(Xml& xml, const Palette& palette) {
    QList<LineStyle> lines;
    for (int depth = 0; xml.within(depth);) {
        if (depth == 1 && xml.is(drawingNS, "ln")) {
            lines.append(LineStyle{number(xml.attribute("w"), 12'700), {}});
        } else if (depth == 2 && !lines.isEmpty() && xml.is(drawingNS, "solidFill")) {
            lines.last().colour = readFill(xml, palette).css;
            --depth; // read to its end
        }
    }
    return lines;
}

QList<Shadow> readEffects(Xml& xml, const Palette& palette) {
    QList<Shadow> shadows;
    bool outer = false, inner = false;
    for (int depth = 0; xml.within(depth);) {
        if (depth != 1 || !xml.in(drawingNS))
            continue;
        const bool isInner = xml.name() == QLatin1String("innerShdw");
        if ((!isInner && xml.name() != QLatin1String("outerShdw")) || (isInner ? inner : outer))
            continue;
        (isInner ? inner : outer) = true;
        const double distance = std::clamp(number(xml.attribute("dist")), 0.0, shadowReach);
        const double direction = qDegreesToRadians(number(xml.attribute("dir")) / 60'000);
        // In whole EMU, so that a shadow straight down is not a hair to the side.
        Shadow shadow{
            std::round(distance * std::cos(direction)), std::round(distance * std::sin(direction)),
            std::clamp(number(xml.attribute("blurRad")), 0.0, shadowReach), QString(), isInner};
        for (int inside = 0; xml.within(inside);) {
            if (inside == 1 && isColour(xml.name())) {
                shadow.colour = readColour(xml, palette);
                --inside; // read to its end
            }
        }
        --depth; // read to its end
        if (!shadow.colour.isEmpty())
            shadows.append(shadow);
    }
    return shadows;
}

QList<QList<Shadow>> readEffectStyles(Xml& xml, const Palette& palette) {
    QList<QList<Shadow>> styles;
    for (int depth = 0; xml.within(depth);) {
        if (depth == 1 && xml.is(drawingNS, "effectStyle")) {
            styles.append(QList<Shadow>());
        } else if (depth == 2 && !styles.isEmpty() && xml.is(drawingNS, "effectLst")) {
            styles.last() = readEffects(xml, palette);
            --depth; // read to its end
        }
    }
    return styles;
}

QString referenceColour(Xml& xml, const Palette& palette) {
    QString colour;
    for (int depth = 0; xml.within(depth);) {
        if (depth == 1 && isColour(xml.name())) {
            const QString read = readColour(xml, palette);
            --depth; // read to its end
            if (colour.isEmpty())
                colour = read;
        }
    }
    return colour;
}

} // namespace Slides
