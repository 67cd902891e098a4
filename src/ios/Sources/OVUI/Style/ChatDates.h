#pragma once

#include <QLocale>
#include <QString>
#include <QTimeZone>

//! The person's locale for dates; the bare C locale of a desktop session reads as Chinese.
QLocale chatLocale();
//! Month and day without year or weekday ("12月26日", "Dec 26"), from the locale's own pattern
//! for that skeleton.
QString chatDayText(qint64 milliseconds, const QLocale& locale);
//! Abbreviated month, day, hour, minute and second, from the locale's pattern for that skeleton.
QString chatMomentText(qint64 milliseconds, const QLocale& locale);
//! Hours and minutes in the locale's short time form, in `zone`: a caller formatting many times
//! reads the zone once.
QString chatTimeText(qint64 milliseconds, const QLocale& locale,
                     const QTimeZone& zone = QTimeZone::systemTimeZone());
//! Numeric date and short time, as read out.
QString chatDateTimeText(qint64 milliseconds, const QLocale& locale,
                         const QTimeZone& zone = QTimeZone::systemTimeZone());
//! Both times fall on the same calendar day of the device's time zone.
bool sameChatDay(qint64 first, qint64 second);
