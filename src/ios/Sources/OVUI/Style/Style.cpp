#include "Style/Style.h"

#include <QQmlEngine>

#include <algorithm>

QColor ColorPair::resolve(Environment::ColorScheme scheme) const {
    return QColor::fromRgb(scheme == Environment::ColorScheme::Dark ? dark : light);
}

StyleColors::StyleColors(Environment* environment, QObject* parent)
    : QObject(parent), m_environment(environment) {
    connect(environment, &Environment::colorSchemeChanged, this, &StyleColors::changed);
}

QColor StyleColors::resolve(ColorPair pair) const {
    return pair.resolve(m_environment ? m_environment->colorScheme()
                                      : Environment::ColorScheme::Light);
}

StyleFonts::StyleFonts(Environment* environment, QObject* parent)
    : QObject(parent), m_environment(environment) {
    connect(environment, &Environment::textSizeChanged, this, &StyleFonts::changed);
}

Environment::TextSize StyleFonts::size() const {
    return m_environment ? m_environment->textSize() : Environment::TextSize::Large;
}

QFont StyleFonts::system(TextStyle style, QFont::Weight weight, Environment::TextSize size) {
    QFont font(kSystemFamily);
    font.setPixelSize(textStylePointSize(style, size));
    font.setWeight(weight);
    return font;
}

QFont StyleFonts::system(TextStyle style, QFont::Weight weight) const {
    return system(style, weight, size());
}

QFont StyleFonts::bodyCapped() const {
    return system(TextStyle::Body, QFont::Normal,
                  std::min(size(), Environment::TextSize::XXXLarge));
}

QFont StyleFonts::heading() const {
    QFont font(kHeadingFamily);
    font.setPixelSize(qRound(scaledPointSize(kHeadingSize, TextStyle::Headline, size())));
    font.setWeight(QFont::DemiBold);
    return font;
}

Style::Style(Environment* environment, QObject* parent)
    : QObject(parent), m_colors(new StyleColors(environment, this)),
      m_fonts(new StyleFonts(environment, this)) {}

Style* Style::create(QQmlEngine* engine, QJSEngine*) {
    const int environmentType = qmlTypeId("Orvanta.UI", 1, 0, "Environment");
    return new Style(engine->singletonInstance<Environment*>(environmentType));
}

QFont Style::weighted(const QFont& font, int weight) const {
    QFont result(font);
    result.setWeight(static_cast<QFont::Weight>(weight));
    return result;
}

QFont Style::monospaced(const QFont& font) const {
    QFont result(font);
    result.setFamilies(
        {QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("DejaVu Sans Mono")});
    result.setStyleHint(QFont::Monospace);
    return result;
}

QColor Style::faded(const QColor& color, double opacity) const {
    QColor result(color);
    result.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    return result;
}
