#include "Style/Style.h"

#include <QFontMetricsF>
#include <QQmlEngine>
#include <QThreadPool>

#include <algorithm>

QColor ColorPair::resolve(Environment::ColorScheme scheme) const {
    return QColor::fromRgb(scheme == Environment::ColorScheme::Dark ? dark : light);
}

StyleColors::StyleColors(Environment* environment, QObject* parent)
    : QObject(parent), m_environment(environment) {
    connect(environment, &Environment::colorSchemeChanged, this, &StyleColors::changed);
}

StyleColors::StyleColors(Environment::ColorScheme scheme, QObject* parent)
    : QObject(parent), m_fixed(scheme) {}

QColor StyleColors::resolve(ColorPair pair) const {
    if (m_fixed)
        return pair.resolve(*m_fixed);
    return pair.resolve(m_environment ? m_environment->colorScheme()
                                      : Environment::ColorScheme::Light);
}

StyleFonts::StyleFonts(Environment* environment, QObject* parent)
    : QObject(parent), m_environment(environment) {
    connect(environment, &Environment::textSizeChanged, this, &StyleFonts::changed);
}

void StyleFonts::readSystemFonts() {
    // The database and its fallbacks are shared by every thread; the worker's font engines are
    // its own. The application waits for the pool before it goes.
    QThreadPool::globalInstance()->start([] {
        for (const char* family : {kSystemFamily, kHeadingFamily})
            QFontMetricsF(QFont(QString::fromLatin1(family))).height();
    });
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

QFont StyleFonts::scaled(const char* family, double points, TextStyle relativeTo,
                         QFont::Weight weight) const {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(qRound(scaledPointSize(points, relativeTo, size())));
    font.setWeight(weight);
    return font;
}

QFont StyleFonts::label() const {
    return scaled(kSystemFamily, kLabelSize, TextStyle::Subheadline, QFont::Medium);
}

QFont StyleFonts::password() const {
    QFont font = copy();
    font.setFamily(QString::fromLatin1(kHeadingFamily));
    return font;
}

QFont StyleFonts::heading() const {
    return scaled(kHeadingFamily, kHeadingSize, TextStyle::Headline, QFont::DemiBold);
}

Style::Style(Environment* environment, QObject* parent)
    : QObject(parent), m_colors(new StyleColors(environment, this)),
      m_lightColors(new StyleColors(Environment::ColorScheme::Light, this)),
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

QString Style::keepEndTogether(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isPunct())
        --end;
    // The break to prevent stands before the last character, a whole surrogate pair.
    qsizetype last = end - 1;
    if (last > 0 && text.at(last).isLowSurrogate())
        --last;
    if (last < 1)
        return text;
    QString joined = text;
    joined.insert(last, QChar(0x2060)); // WORD JOINER: no line break on either side
    return joined;
}

QColor Style::faded(const QColor& color, double opacity) const {
    QColor result(color);
    result.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    return result;
}
