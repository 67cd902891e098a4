/*
 * Formats message times, given in milliseconds since the epoch, as day, time or both, and tells
 * whether two fall on the same local day. The formatters take the locale as a parameter, and
 * chatLocale() supplies one with a real language.
 */
#include "Chat/ChatDates.h"

#include <QDateTime>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <memory>

QLocale chatLocale() {
    QLocale locale;
    // The C locale means no usable language is set, so Chinese (China) stands in for it.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Chinese, QLocale::China);
    return locale;
}

QString chatDayText(qint64 milliseconds, const QLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_SUCCESS(status)) {
        // MMMd names only the fields; the generator picks their order and separators for the
        // locale, such as "MMM d" for en_US and "d MMM" for en_GB.
        const icu::UnicodeString pattern = generator->getBestPattern("MMMd", status);
        icu::SimpleDateFormat format(pattern, icuLocale, status);
        icu::UnicodeString text;
        format.format(UDate(milliseconds), text, status);
        // ICU calls do nothing once status holds a failure, so this one check also covers the
        // pattern lookup and the formatter's construction. A failure falls through to Qt's fixed
        // pattern.
        if (U_SUCCESS(status))
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getBuffer()),
                                      text.length());
    }
    return locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds).date(),
                           QStringLiteral("MMM d"));
}

QString chatTimeText(qint64 milliseconds, const QLocale& locale) {
    return locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds).time(),
                           QLocale::ShortFormat);
}

QString chatDateTimeText(qint64 milliseconds, const QLocale& locale) {
    return locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds), QLocale::ShortFormat);
}

bool sameChatDay(qint64 first, qint64 second) {
    return QDateTime::fromMSecsSinceEpoch(first).date() ==
           QDateTime::fromMSecsSinceEpoch(second).date();
}
