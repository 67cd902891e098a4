#include "StyleTests.h"

#include "Style/Style.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using Getter = QColor (StyleColors::*)() const;
Q_DECLARE_METATYPE(Getter)

namespace {

//! Relative luminance of an opaque colour, as the WCAG contrast formula uses it.
double luminance(const QColor& colour) {
    auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

} // namespace

void StyleTests::tokensFollowTheScheme_data() {
    // The least contrast a token keeps on every background token, in both schemes: 7 for body
    // text, 4.5 for secondary and status text, 3 for an indicator; rules and backgrounds only
    // need to differ from what they lie on.
    QTest::addColumn<Getter>("token");
    QTest::addColumn<double>("least");
    QTest::newRow("ink") << &StyleColors::ink << 7.0;
    QTest::newRow("muted") << &StyleColors::muted << 4.5;
    QTest::newRow("canvas") << &StyleColors::canvas << 1.0;
    QTest::newRow("selected") << &StyleColors::selected << 1.0;
    QTest::newRow("surface") << &StyleColors::surface << 1.0;
    QTest::newRow("line") << &StyleColors::line << 1.05;
    QTest::newRow("tabIndicator") << &StyleColors::tabIndicator << 3.0;
    QTest::newRow("running") << &StyleColors::running << 4.5;
    QTest::newRow("success") << &StyleColors::success << 4.5;
    QTest::newRow("danger") << &StyleColors::danger << 4.5;
    QTest::newRow("waiting") << &StyleColors::waiting << 4.5;
}

void StyleTests::tokensFollowTheScheme() {
    QFETCH(Getter, token);
    QFETCH(double, least);
    Environment environment;
    environment.setColorScheme(Environment::ColorScheme::Light);
    Style style(&environment);
    const Getter backgrounds[] = {&StyleColors::canvas, &StyleColors::surface,
                                  &StyleColors::selected};
    QList<QColor> seen;
    for (const auto scheme : {Environment::ColorScheme::Light, Environment::ColorScheme::Dark}) {
        environment.setColorScheme(scheme);
        const QColor colour = (style.color()->*token)();
        QCOMPARE(colour.alphaF(), 1.0f);
        for (const Getter background : backgrounds) {
            const QColor behind = (style.color()->*background)();
            if (behind != colour)
                QVERIFY2(contrast(colour, behind) >= least,
                         qPrintable(QStringLiteral("%1 on %2: %3")
                                        .arg(colour.name(), behind.name())
                                        .arg(contrast(colour, behind))));
        }
        seen.append(colour);
    }
    QVERIFY2(seen.first() != seen.last(), "dark repeats light");
}

void StyleTests::schemeChangeAnnouncesNewColours() {
    Environment environment;
    environment.setColorScheme(Environment::ColorScheme::Light);
    Style style(&environment);
    QSignalSpy changed(style.color(), &StyleColors::changed);
    environment.setColorScheme(Environment::ColorScheme::Light);
    QCOMPARE(changed.count(), 0);
    environment.setColorScheme(Environment::ColorScheme::Dark);
    QCOMPARE(changed.count(), 1);
}

void StyleTests::lightTokensIgnoreTheScheme_data() {
    tokensFollowTheScheme_data();
}

void StyleTests::lightTokensIgnoreTheScheme() {
    QFETCH(Getter, token);
    Environment lightEnvironment;
    lightEnvironment.setColorScheme(Environment::ColorScheme::Light);
    const Style lightStyle(&lightEnvironment);
    const QColor light = (lightStyle.color()->*token)();
    Environment environment;
    environment.setColorScheme(Environment::ColorScheme::Dark);
    Style style(&environment);
    QVERIFY((style.color()->*token)() != light);
    QSignalSpy changed(style.lightColor(), &StyleColors::changed);
    QCOMPARE((style.lightColor()->*token)(), light);
    environment.setColorScheme(Environment::ColorScheme::Light);
    environment.setColorScheme(Environment::ColorScheme::Dark);
    QCOMPARE((style.lightColor()->*token)(), light);
    QCOMPARE(changed.count(), 0);
}

void StyleTests::actionColoursIgnoreTheScheme() {
    Environment environment;
    Style style(&environment);
    for (const auto scheme : {Environment::ColorScheme::Light, Environment::ColorScheme::Dark}) {
        environment.setColorScheme(scheme);
        QCOMPARE(style.color()->actionPrimary(), QColor(27, 198, 123));
        QCOMPARE(style.color()->actionPrimaryPressed(), QColor(22, 168, 104));
        QCOMPARE(style.color()->actionPrimaryInk(), QColor(9, 43, 32));
    }
}

using FontGetter = QFont (StyleFonts::*)() const;
Q_DECLARE_METATYPE(FontGetter)

void StyleTests::textStylesFollowTheTextSize_data() {
    QTest::addColumn<FontGetter>("token");
    QTest::addColumn<int>("large");
    QTest::addColumn<int>("accessibility3");
    QTest::addColumn<int>("weight");
    QTest::newRow("chatBody") << &StyleFonts::chatBody << 15 << 36 << int(QFont::Normal);
    QTest::newRow("copy") << &StyleFonts::copy << 13 << 33 << int(QFont::Normal);
    QTest::newRow("meta") << &StyleFonts::meta << 12 << 32 << int(QFont::Normal);
    QTest::newRow("section") << &StyleFonts::section << 16 << 38 << int(QFont::Medium);
    QTest::newRow("bar") << &StyleFonts::bar << 15 << 36 << int(QFont::Medium);
    // 14 points growing with the subheadline style, whose 15 points become 36.
    QTest::newRow("label") << &StyleFonts::label << 14 << qRound(14.0 * 36 / 15)
                           << int(QFont::Medium);
}

void StyleTests::textStylesFollowTheTextSize() {
    QFETCH(FontGetter, token);
    QFETCH(int, large);
    QFETCH(int, accessibility3);
    QFETCH(int, weight);
    Environment environment;
    Style style(&environment);
    QSignalSpy changed(style.font(), &StyleFonts::changed);
    QCOMPARE((style.font()->*token)().pixelSize(), large);
    QCOMPARE(int((style.font()->*token)().weight()), weight);
    environment.setTextSize(Environment::TextSize::Accessibility3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE((style.font()->*token)().pixelSize(), accessibility3);
}

void StyleTests::headingGrowsWithTheHeadlineStyle() {
    Environment environment;
    Style style(&environment);
    QCOMPARE(style.font()->heading().pixelSize(), 19);
    QCOMPARE(int(style.font()->heading().weight()), int(QFont::DemiBold));
    QCOMPARE(style.font()->heading().family(), QString(StyleFonts::kHeadingFamily));
    environment.setTextSize(Environment::TextSize::Accessibility1);
    // Headline goes from 17 to 28 points, so 19 grows by the same ratio.
    QCOMPARE(style.font()->heading().pixelSize(), qRound(19.0 * 28 / 17));
    environment.setTextSize(Environment::TextSize::XSmall);
    QCOMPARE(style.font()->heading().pixelSize(), qRound(19.0 * 14 / 17));
}

void StyleTests::cappedBodyStopsAtTheLargestStandardSize() {
    Environment environment;
    Style style(&environment);
    QCOMPARE(style.font()->bodyCapped().pixelSize(), 17);
    environment.setTextSize(Environment::TextSize::XXXLarge);
    QCOMPARE(style.font()->bodyCapped().pixelSize(), 23);
    environment.setTextSize(Environment::TextSize::Accessibility5);
    QCOMPARE(style.font()->bodyCapped().pixelSize(), 23);
}

void StyleTests::fadedKeepsTheColourAndScalesItsOpacity() {
    Environment environment;
    Style style(&environment);
    const QColor tint = style.faded(QColor(0x87510b), 0.05);
    QCOMPARE(tint.rgb() & 0xffffff, 0x87510bu);
    QCOMPARE(qRound(tint.alphaF() * 100), 5);
    QCOMPARE(style.faded(QColor(0x87510b), 2).alphaF(), 1.0f);
}

QTEST_MAIN(StyleTests)
