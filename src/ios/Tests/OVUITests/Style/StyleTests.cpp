#include "StyleTests.h"

#include "Style/SoftShadow.h"
#include "Style/Style.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextLayout>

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
    // The face metric-compatible with "Helvetica Neue", and installed: it is the one drawn.
    QCOMPARE(style.font()->heading().family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(style.font()->heading()).family(), QStringLiteral("Liberation Sans"));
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

// Times that count on (the elapsed-time tip, the recording timer) keep their width only while
// every digit of the face advances as far as the others.
void StyleTests::metaDigitsShareOneWidth() {
    Environment environment;
    Style style(&environment);
    const QFontMetricsF metrics(style.font()->meta());
    const qreal zero = metrics.horizontalAdvance(u'0');
    QVERIFY(zero > 0);
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        QCOMPARE(metrics.horizontalAdvance(QChar(digit)), zero);
}

void StyleTests::shadowFadesOutFromTheShapesEdge_data() {
    QTest::addColumn<double>("blur");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");
    // A 64-point item: with a blur of 6 the shape lies 12 points inside it, from 12 to 52.
    QTest::newRow("under the shape: full colour") << 6.0 << 1.0 << QPoint(32, 32) << 250 << 255;
    QTest::newRow("at the shape's edge: about half") << 6.0 << 1.0 << QPoint(12, 32) << 100 << 170;
    QTest::newRow("a blur's width outside: almost clear") << 6.0 << 1.0 << QPoint(3, 32) << 0 << 12;
    QTest::newRow("the item's corner: clear") << 6.0 << 1.0 << QPoint(0, 0) << 0 << 2;
    QTest::newRow("the colour's opacity caps it") << 6.0 << 0.12 << QPoint(32, 32) << 29 << 31;
    QTest::newRow("no blur: the shape fills the item") << 0.0 << 1.0 << QPoint(0, 0) << 255 << 255;
}

void StyleTests::shadowFadesOutFromTheShapesEdge() {
    QFETCH(double, blur);
    QFETCH(double, opacity);
    SoftShadow shadow;
    shadow.setBlur(blur);
    QColor colour(Qt::black);
    colour.setAlphaF(float(opacity));
    shadow.setColor(colour);
    const QImage image = shadow.render(QSizeF(64, 64), 1);
    QCOMPARE(image.size(), QSize(64, 64));
    QFETCH(QPoint, pixel);
    const int alpha = qAlpha(image.pixel(pixel));
    QFETCH(int, least);
    QFETCH(int, most);
    QVERIFY2(alpha >= least && alpha <= most, qPrintable(QString::number(alpha)));
    // From the item's edge to the middle the shadow never lightens.
    for (int x = 1; x <= 32; ++x)
        QVERIFY(qAlpha(image.pixel(x, 32)) >= qAlpha(image.pixel(x - 1, 32)));
    // Rendered at twice the scale, the same point reads the same.
    const QImage sharp = shadow.render(QSizeF(64, 64), 2);
    QVERIFY(std::abs(qAlpha(sharp.pixel(pixel * 2)) - alpha) <= 16);
}

void StyleTests::aParagraphNeverEndsInOneCharacterAlone_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("closing punctuation")
        << QStringLiteral("登录凭据保存在系统钥匙串，密码不会保存。");
    QTest::newRow("none") << QStringLiteral("需求梳理完成，开始开发");
}

// Laid out at every width that wraps it, the paragraph's last line holds at least two of its
// characters besides the punctuation.
void StyleTests::aParagraphNeverEndsInOneCharacterAlone() {
    QFETCH(QString, text);
    const QString kept = Style::keepEndTogether(text);
    QCOMPARE(QString(kept).remove(QChar(0x2060)), text);
    const QFont font(QString::fromLatin1(StyleFonts::kSystemFamily), 17);
    const auto lastLine = [&](const QString& shown, qreal width) {
        QTextLayout layout(shown, font);
        layout.beginLayout();
        QString line;
        for (QTextLine next = layout.createLine(); next.isValid(); next = layout.createLine()) {
            next.setLineWidth(width);
            line = shown.mid(next.textStart(), next.textLength());
        }
        layout.endLayout();
        return line.remove(QChar(0x2060)).remove(QRegularExpression(QStringLiteral("\\p{P}")));
    };
    bool alone = false;
    for (qreal width = 60; width < 17 * text.size(); width += 1) {
        alone |= lastLine(text, width).size() == 1;
        QVERIFY2(lastLine(kept, width).size() >= 2, qPrintable(QString::number(width)));
    }
    QVERIFY2(alone, "some width leaves the plain text's last character alone");
}

QTEST_MAIN(StyleTests)
