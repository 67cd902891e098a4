/*
 * Formats message times and tells whether two fall on one day. Day and moment texts take the
 * locale's pattern from ICU, with a fixed Qt pattern if ICU fails; the time and date-time texts
 * come from Qt's short format in the caller's zone. ICU's formats and calendar are costly to build
 * and change state in use, so each thread keeps its own and no lock is needed.
 */
#include "Style/ChatDates.h"

#include <QDateTime>
#include <QHash>

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <memory>
#include <optional>

QLocale chatLocale() {
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Chinese, QLocale::China);
    return locale;
}

namespace {

//! The locale's format for a skeleton; building one takes ICU a while, so it is kept per thread.
icu::SimpleDateFormat* skeletonFormat(const QLocale& locale, const char* skeleton) {
    // Keyed by locale name and skeleton, such as "zh_CN|MMMd", so a change of locale gets a new
    // entry and does not reuse the old format.
    thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formats;
    const QString name = locale.name() + u'|' + QLatin1String(skeleton);
    if (const auto found = formats.constFind(name); found != formats.cend())
        return found->get();
    // The entry is inserted empty before anything is built. If a step fails it stays null, and
    // later calls on this thread return null at once and do not repeat the costly attempt.
    std::shared_ptr<icu::SimpleDateFormat>& format = formats[name];
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return nullptr;
    // A failure here is not checked at once: ICU calls do nothing when handed a failed status, so
    // the single check after the constructor covers both.
    const icu::UnicodeString pattern = generator->getBestPattern(skeleton, status);
    auto made = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
    if (U_SUCCESS(status))
        format = std::move(made);
    return format.get();
}

std::optional<QString> skeletonText(qint64 milliseconds, const QLocale& locale,
                                    const char* skeleton) {
    if (icu::SimpleDateFormat* format = skeletonFormat(locale, skeleton)) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString text;
        icu::FieldPosition position;
        format->format(UDate(milliseconds), text, position, status);
        if (U_SUCCESS(status))
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getBuffer()),
                                      text.length());
    }
    return std::nullopt;
}

} // namespace

QString chatDayText(qint64 milliseconds, const QLocale& locale) {
    if (const auto text = skeletonText(milliseconds, locale, "MMMd"))
        return *text;
    return locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds).date(),
                           QStringLiteral("MMM d"));
}

QString chatMomentText(qint64 milliseconds, const QLocale& locale) {
    // The "j" asks ICU for the hour form the locale prefers, 12 or 24 hours; the fallback below is
    // fixed at 24.
    if (const auto text = skeletonText(milliseconds, locale, "MMMdjms"))
        return *text;
    return locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds),
                           QStringLiteral("MMM d HH:mm:ss"));
}

QString chatTimeText(qint64 milliseconds, const QLocale& locale, const QTimeZone& zone) {
    return locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds, zone).time(),
                           QLocale::ShortFormat);
}

QString chatDateTimeText(qint64 milliseconds, const QLocale& locale, const QTimeZone& zone) {
    return locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds, zone),
                           QLocale::ShortFormat);
}

namespace {

//! The local day number of a time, in ICU's default time zone like the day texts. The C library's
//! local time reads the zone file again on every call.
std::optional<int> localDay(qint64 milliseconds) {
    thread_local std::unique_ptr<icu::Calendar> calendar;
    UErrorCode status = U_ZERO_ERROR;
    // A failed creation leaves the pointer null, so the next call tries again.
    if (!calendar)
        calendar.reset(icu::Calendar::createInstance(icu::Locale::getRoot(), status));
    if (!calendar || U_FAILURE(status))
        return std::nullopt;
    calendar->setTime(UDate(milliseconds), status);
    // This day number changes at local midnight, not at noon, and runs on across months and years,
    // so one integer is enough to compare: 23:59 and 00:01 two minutes later differ by 1.
    const int day = calendar->get(UCAL_JULIAN_DAY, status);
    return U_SUCCESS(status) ? std::optional(day) : std::nullopt;
}

} // namespace

bool sameChatDay(qint64 first, qint64 second) {
    const std::optional<int> one = localDay(first);
    const std::optional<int> other = localDay(second);
    // If either number is missing, both times go through Qt, so a day from one library is never
    // compared with a day from the other.
    if (one && other)
        return *one == *other;
    return QDateTime::fromMSecsSinceEpoch(first).date() ==
           QDateTime::fromMSecsSinceEpoch(second).date();
}
