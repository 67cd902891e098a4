#include "Files/SlideColour.h"

#include <QColor>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace SlideColour {

namespace {

const QStringList names{"alpha",  "alphaMod", "alphaOff", "lumMod", "lumOff", "satMod", "satOff",
                        "hueMod", "hueOff",   "shade",    "tint",   "gray",   "inv"};

// Shade and tint darken and lighten in linear light, as the format defines them.
double linear(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double gamma(double value) {
    return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
}

double unit(double value) {
    return std::clamp(value, 0.0, 1.0);
}

//! Each channel through `change` in linear light.
template <class Change> QColor inLinearLight(const QColor& colour, Change change) {
    return QColor::fromRgbF(float(gamma(unit(change(linear(colour.redF()))))),
                            float(gamma(unit(change(linear(colour.greenF()))))),
                            float(gamma(unit(change(linear(colour.blueF()))))), colour.alphaF());
}

QColor applied(const QColor& colour, QStringView name, double value) {
    const double share = value / 100'000; // the format's thousandths of a per cent
    float hue = 0, saturation = 0, lightness = 0, alpha = 0;
    colour.getHslF(&hue, &saturation, &lightness, &alpha);
    hue = std::max(hue, 0.0f); // none for a grey
    QColor result = colour;
    if (name == QLatin1String("alpha"))
        result.setAlphaF(float(unit(share)));
    else if (name == QLatin1String("alphaMod"))
        result.setAlphaF(float(unit(alpha * share)));
    else if (name == QLatin1String("alphaOff"))
        result.setAlphaF(float(unit(alpha + share)));
    else if (name == QLatin1String("lumMod"))
        result.setHslF(hue, saturation, float(unit(lightness * share)), alpha);
    else if (name == QLatin1String("lumOff"))
        result.setHslF(hue, saturation, float(unit(lightness + share)), alpha);
    else if (name == QLatin1String("satMod"))
        result.setHslF(hue, float(unit(saturation * share)), lightness, alpha);
    else if (name == QLatin1String("satOff"))
        result.setHslF(hue, float(unit(saturation + share)), lightness, alpha);
    else if (name == QLatin1String("hueMod") || name == QLatin1String("hueOff")) {
        // Hue offsets are in 60,000ths of a degree.
        const double turned =
            name == QLatin1String("hueMod") ? hue * share : hue + value / 60'000 / 360;
        result.setHslF(float(turned - std::floor(turned)), saturation, lightness, alpha);
    } else if (name == QLatin1String("shade"))
        result = inLinearLight(colour, [&](double channel) { return channel * unit(share); });
    else if (name == QLatin1String("tint"))
        result =
            inLinearLight(colour, [&](double channel) { return 1 - (1 - channel) * unit(share); });
    else if (name == QLatin1String("gray"))
        result = QColor::fromHsvF(
            0, 0, float(0.299 * colour.redF() + 0.587 * colour.greenF() + 0.114 * colour.blueF()),
            alpha);
    else if (name == QLatin1String("inv"))
        result =
            QColor::fromRgbF(1 - colour.redF(), 1 - colour.greenF(), 1 - colour.blueF(), alpha);
    return result;
}

} // namespace

bool isModifier(QStringView name) {
    return names.contains(name);
}

QString modifier(QStringView name, double value) {
    return QLatin1Char('/') + name.toString() + QLatin1Char('=') + QString::number(value, 'g', 9);
}

QString modified(const QString& colour, QStringView modifiers) {
    if (colour.size() != 7 && colour.size() != 9)
        return {};
    if (modifiers.isEmpty())
        return colour;
    QColor result(colour.left(7));
    if (colour.size() == 9)
        result.setAlpha(QStringView(colour).mid(7).toInt(nullptr, 16));
    for (const QStringView step : modifiers.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const qsizetype equals = step.indexOf(QLatin1Char('='));
        if (equals > 0)
            result = applied(result, step.left(equals), step.mid(equals + 1).toDouble());
    }
    QString text = result.name(QColor::HexRgb);
    const int alpha = qRound(result.alphaF() * 255);
    if (alpha < 255)
        text += QStringLiteral("%1").arg(alpha, 2, 16, QLatin1Char('0'));
    return text;
}

} // namespace SlideColour
