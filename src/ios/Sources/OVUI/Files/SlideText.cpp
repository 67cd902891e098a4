#include "Files/SlideText.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace SlideText {

namespace {

constexpr double emuPerPoint = 12'700;

QString points(double emu) {
    return QString::number(emu / emuPerPoint, 'g', 7) + QStringLiteral("pt");
}

QString roman(int number) {
    static const std::pair<int, const char*> numerals[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString text;
    for (const auto& [value, numeral] : numerals) {
        for (; number >= value; number -= value)
            text += QLatin1String(numeral);
    }
    return text;
}

//! a … z, then aa … zz, as the numbering of lists does.
QString alphabetic(int number) {
    const QChar letter(u'a' + (number - 1) % 26);
    return QString((number - 1) / 26 + 1, letter);
}

QString chinese(int number) {
    static const QString digits = QStringLiteral("〇一二三四五六七八九");
    if (number < 10)
        return digits[number];
    const int tens = number / 10, ones = number % 10;
    return (tens > 1 ? QString(digits[tens]) : QString()) + QStringLiteral("十") +
           (ones > 0 ? QString(digits[ones]) : QString());
}

QString wide(const QString& digits) {
    QString text;
    for (const QChar digit : digits)
        text += QChar(digit.unicode() - u'0' + u'０');
    return text;
}

//! The number alone in the scheme's kind of numerals.
QString numeral(const QString& scheme, int number) {
    if (scheme.startsWith(QLatin1String("alphaLc")))
        return alphabetic(number);
    if (scheme.startsWith(QLatin1String("alphaUc")))
        return alphabetic(number).toUpper();
    if (scheme.startsWith(QLatin1String("romanLc")) && number < 4000)
        return roman(number);
    if (scheme.startsWith(QLatin1String("romanUc")) && number < 4000)
        return roman(number).toUpper();
    if (scheme.startsWith(QLatin1String("ea1Ch")) && number < 100)
        return chinese(number);
    if (scheme.startsWith(QLatin1String("arabicDb")))
        return wide(QString::number(number));
    if (scheme.startsWith(QLatin1String("circleNum")) && number <= 20)
        return QChar(u'①' + number - 1);
    return QString::number(number);
}

//! The bullets each symbol typeface keeps on a letter; none for a typeface of Unicode letters.
using SymbolBullets = QHash<char32_t, QChar>;

const SymbolBullets* symbolBullets(const QString& font) {
    static const QHash<QString, SymbolBullets> typefaces{
        {"wingdings",
         {{U'§', u'▪'},
          {U'Ø', u'➢'},
          {U'ü', u'✔'},
          {U'q', u'❑'},
          {U'v', u'❖'},
          {U'u', u'◆'},
          {U'n', u'■'},
          {U'o', u'□'},
          {U'l', u'●'},
          {U'Ÿ', u'•'},
          {U'ð', u'⇨'},
          {U'à', u'➔'}}},
        {"wingdings 2", {{U'P', u'✔'}, {U'O', u'✘'}, {U'R', u'☑'}, {U'T', u'☒'}}},
        {"wingdings 3", {{U'p', u'▲'}, {U'q', u'▼'}, {U't', u'◀'}, {U'u', u'▶'}}},
        {"webdings",
         {{U'a', u'✓'}, {U'g', u'■'}, {U'3', u'◀'}, {U'4', u'▶'}, {U'5', u'▲'}, {U'6', u'▼'}}},
        // StarOffice's own symbol face, which its successors still write for their bullets.
        {"starbats", {{0x95, u'●'}}},
        {"symbol",
         {{U'·', u'•'},
          {U'-', u'–'},
          {U'Þ', u'⇒'},
          {U'®', u'→'},
          {U'¨', u'♦'},
          {U'§', u'♣'},
          {U'©', u'♥'},
          {U'ª', u'♠'},
          {U'×', u'⋅'},
          {U'à', u'◊'},
          {U'*', u'∗'}}}};
    const auto found = typefaces.constFind(font.toLower());
    return found == typefaces.cend() ? nullptr : &*found;
}

//! A character a page can show: not a control, a private-area one, a surrogate or a gap.
bool printable(char32_t character) {
    switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

} // namespace

Level Level::over(const Level& fallback) const {
    return {size ? size : fallback.size,
            align ? align : fallback.align,
            margin ? margin : fallback.margin,
            indent ? indent : fallback.indent,
            bullet ? bullet : fallback.bullet,
            font ? font : fallback.font,
            bulletColour ? bulletColour : fallback.bulletColour,
            bulletScale ? bulletScale : fallback.bulletScale,
            before ? before : fallback.before,
            after ? after : fallback.after,
            lineSpacing ? lineSpacing : fallback.lineSpacing,
            colour ? colour : fallback.colour,
            latinTypeface ? latinTypeface : fallback.latinTypeface,
            eastAsianTypeface ? eastAsianTypeface : fallback.eastAsianTypeface};
}

Levels over(const Levels& own, const Levels& fallback) {
    Levels levels;
    for (int level = 0; level < levelCount; ++level)
        levels[level] = own[level].over(fallback[level]);
    return levels;
}

QString numberLabel(const QString& scheme, int number) {
    const QString value = numeral(scheme, number);
    if (scheme.endsWith(QLatin1String("ParenBoth")))
        return QLatin1Char('(') + value + QLatin1Char(')');
    if (scheme.endsWith(QLatin1String("ParenR")))
        return value + QLatin1Char(')');
    if (scheme.endsWith(QLatin1String("Plain")))
        return value;
    if (scheme.startsWith(QLatin1String("ea1Ch")))
        return value + QStringLiteral("、");
    if (scheme.startsWith(QLatin1String("arabicDb")))
        return value + QStringLiteral("．");
    return value + QLatin1Char('.');
}

QString bulletCharacter(const QString& character, const QString& font) {
    if (character.isEmpty())
        return QStringLiteral("•");
    char32_t first = character.toUcs4().front();
    // Symbol typefaces are typed as letters or in the private area those fonts map to.
    const bool privateArea = first >= 0xF020 && first <= 0xF0FF;
    if (privateArea)
        first -= 0xF000;
    QString shown = privateArea ? QString::fromUcs4(&first, 1) : character;
    if (const SymbolBullets* bullets = symbolBullets(font))
        shown = bullets->value(first, u'•');
    return printable(shown.toUcs4().front()) ? shown : QStringLiteral("•");
}

QString paragraphStyle(const Level& level, double size, double lineReduction) {
    static const QHash<QString, QString> alignments{
        {"ctr", "center"}, {"r", "right"}, {"just", "justify"}, {"dist", "justify"}};
    QString style;
    const QString alignment = alignments.value(level.align.value_or(QString()));
    if (!alignment.isEmpty())
        style += QStringLiteral(";text-align:") + alignment;
    if (level.margin.value_or(0) != 0)
        style += QStringLiteral(";padding-left:") + points(*level.margin);
    if (level.indent.value_or(0) != 0)
        style += QStringLiteral(";text-indent:") + points(*level.indent);
    const auto space = [size](const Spacing& spacing) {
        return QString::number(spacing.lines ? spacing.value * 1.2 * size : spacing.value, 'g', 6) +
               QStringLiteral("pt");
    };
    if (level.before && level.before->value > 0)
        style += QStringLiteral(";margin-top:") + space(*level.before);
    if (level.after && level.after->value > 0)
        style += QStringLiteral(";margin-bottom:") + space(*level.after);
    const std::optional<Spacing>& lines = level.lineSpacing;
    if (!lines || lines->value <= 0)
        return style;
    // A share of single spacing is a bare number, so that each run's size sets its line's height.
    const double share = lines->lines ? 1.2 * std::max(lines->value - lineReduction, 0.1) : 0;
    style += QStringLiteral(";line-height:") +
             (lines->lines ? QString::number(share, 'g', 4)
                           : QString::number(lines->value, 'g', 6) + QStringLiteral("pt"));
    // A slide sets what spacing adds or takes above each line, where a page splits it around.
    const double shift = ((lines->lines ? share * size : lines->value) - 1.2 * size) / 2;
    if (std::abs(shift) >= 0.01)
        style += QStringLiteral(";position:relative;top:") + QString::number(shift, 'g', 4) +
                 QStringLiteral("pt");
    return style;
}

QString bulletSpan(const QString& label, const Level& level, double size, const QString& colour) {
    QString style = QStringLiteral("display:inline-block;text-indent:0;font-size:") +
                    QString::number(size * level.bulletScale.value_or(1), 'g', 6) +
                    QStringLiteral("pt");
    const QString ink = level.bulletColour.value_or(colour);
    if (!ink.isEmpty())
        style += QStringLiteral(";color:") + ink;
    const double hanging = -level.indent.value_or(0);
    style += hanging > 0 ? QStringLiteral(";min-width:") + points(hanging)
                         : QStringLiteral(";padding-right:0.5em");
    return QStringLiteral("<span style=\"") + style + QStringLiteral("\">") +
           label.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")) +
           QStringLiteral("</span>");
}

QString fieldText(const QString& type, const QString& kept, int slideNumber, const QDateTime& now) {
    if (type == QLatin1String("slidenum"))
        return QString::number(slideNumber);
    // The formats of the suites' English date and time fields; "datetime" is the first.
    static const QHash<QString, QString> formats{{"datetime", "M/d/yyyy"},
                                                 {"datetime1", "M/d/yyyy"},
                                                 {"datetime2", "dddd, MMMM d, yyyy"},
                                                 {"datetime3", "d MMMM yyyy"},
                                                 {"datetime4", "MMMM d, yyyy"},
                                                 {"datetime5", "d-MMM-yy"},
                                                 {"datetime6", "MMMM yy"},
                                                 {"datetime7", "MMM-yy"},
                                                 {"datetime8", "M/d/yyyy h:mm AP"},
                                                 {"datetime9", "M/d/yyyy h:mm:ss AP"},
                                                 {"datetime10", "H:mm"},
                                                 {"datetime11", "H:mm:ss"},
                                                 {"datetime12", "h:mm AP"},
                                                 {"datetime13", "h:mm:ss AP"}};
    const auto format = formats.constFind(type);
    return format == formats.cend() ? kept : QLocale::c().toString(now, *format);
}

} // namespace SlideText
