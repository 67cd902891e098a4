#include "Text/LocalizedOrder.h"

#include <QCollator>
#include <QLocale>

int localizedStandardCompare(const QString& a, const QString& b) {
    // A collator is costly to set up and not shareable across threads.
    thread_local const QCollator collator = [] {
        // The "C" locale of a bare system collates by code point only, without numbers by
        // value; the app's people read Chinese, so their collation stands in.
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::Chinese, QLocale::China);
        QCollator made(locale);
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(a, b);
}
