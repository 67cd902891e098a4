#include "StyleTests.h"

#include "Style/Style.h"

#include <QSignalSpy>
#include <QTest>

using Getter = QColor (StyleColors::*)() const;
Q_DECLARE_METATYPE(Getter)

void StyleTests::tokensFollowTheScheme_data() {
    QTest::addColumn<Getter>("token");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    QTest::newRow("ink") << &StyleColors::ink << QColor(0x22252a) << QColor(0xeeeff3);
    QTest::newRow("muted") << &StyleColors::muted << QColor(0x5e646d) << QColor(0xa5aab4);
    QTest::newRow("canvas") << &StyleColors::canvas << QColor(0xf1f2f4) << QColor(0x1b1d22);
    QTest::newRow("selected") << &StyleColors::selected << QColor(0xeceef1) << QColor(0x2d3037);
    QTest::newRow("surface") << &StyleColors::surface << QColor(0xffffff) << QColor(0x22252b);
    QTest::newRow("line") << &StyleColors::line << QColor(0xe5e7eb) << QColor(0x34373e);
    QTest::newRow("tabIndicator") << &StyleColors::tabIndicator << QColor(0x098554)
                                  << QColor(0x1bc67b);
    QTest::newRow("running") << &StyleColors::running << QColor(0x007833) << QColor(0x62e89a);
    QTest::newRow("success") << &StyleColors::success << QColor(0x006d2c) << QColor(0x6cdc90);
    QTest::newRow("danger") << &StyleColors::danger << QColor(0xac0216) << QColor(0xff696d);
    QTest::newRow("waiting") << &StyleColors::waiting << QColor(0x87510b) << QColor(0xf6c36b);
}

void StyleTests::tokensFollowTheScheme() {
    QFETCH(Getter, token);
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    Environment environment;
    environment.setColorScheme(Environment::ColorScheme::Light);
    Style style(&environment);
    QCOMPARE((style.color()->*token)(), light);
    QCOMPARE((style.color()->*token)().alphaF(), 1.0f);
    environment.setColorScheme(Environment::ColorScheme::Dark);
    QCOMPARE((style.color()->*token)(), dark);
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
    QFETCH(QColor, light);
    Environment environment;
    environment.setColorScheme(Environment::ColorScheme::Dark);
    Style style(&environment);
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
