#include "Files/Slides/Values.h"

#include <QRegularExpression>

namespace Slides {

double number(const QString& text, double fallback) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : fallback;
}

QString points(double emu) {
    return QString::number(emu / emuPerPoint, 'g', 7) + QStringLiteral("pt");
}

QString hex(const QString& value) {
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    return digits.match(value).hasMatch() ? QLatin1Char('#') + value : QString();
}

QString escaped(const QString& text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString decimal(double value) {
    return QString::number(value, 'g', 6);
}

bool flag(const QString& value) {
    return value == QLatin1String("1") || value == QLatin1String("true");
}

} // namespace Slides
