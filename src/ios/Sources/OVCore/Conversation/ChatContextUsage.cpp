/*
 * Interprets the controller's report of an agent's context usage: which actions its status allows,
 * which colour band it falls in and how it reads as text. fraction(), band() and summary() all
 * depend on measurable(), and give nothing when it fails.
 */
#include "Conversation/ChatContextUsage.h"

using namespace Qt::StringLiterals;

namespace {

//! A non-negative value given in units of 10^-digits, written with "," thousands separators
//! and without trailing zero fraction digits.
QString decimal(qint64 scaled, int digits) {
    qint64 unit = 1;
    for (int i = 0; i < digits; ++i)
        unit *= 10;
    // With digits 2, 1234505 splits into whole 12345 and remainder 5, giving "12,345.05"; the
    // padding to two digits keeps that inner zero.
    QString whole = QString::number(scaled / unit);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    QString fraction = QString::number(scaled % unit).rightJustified(digits, u'0');
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    return fraction.isEmpty() ? whole : whole + u'.' + fraction;
}

//! numerator / denominator rounded to the nearest integer, halves away from zero (both >= 0).
qint64 roundedQuotient(qint64 numerator, qint64 denominator) {
    // Adding half the denominator before dividing does the rounding: 1250 / 100 becomes (2500 +
    // 100) / 200 = 13. The denominator must not be 0.
    return (2 * numerator + denominator) / (2 * denominator);
}

QString tokens(qint64 count) {
    if (count < 1000)
        return QString::number(count);
    // 64000 becomes 640 tenths, so "64K"; 1250000 becomes 125 hundredths, so "1.25M".
    if (count < 1000000)
        return decimal(roundedQuotient(count, 100), 1) + u'K';
    return decimal(roundedQuotient(count, 10000), 2) + u'M';
}

} // namespace

QString rawValue(ContextAction action) {
    return action == ContextAction::Compact ? u"compact"_s : u"cancel"_s;
}

std::optional<ContextAction> contextActionFromRawValue(const QString& raw) {
    if (raw == u"compact"_s)
        return ContextAction::Compact;
    if (raw == u"cancel"_s)
        return ContextAction::Cancel;
    return std::nullopt;
}

ChatContextUsage ChatContextUsage::decode(const JSONReader& reader) {
    return {reader.required<QString>("status"), reader.optional<qint64>("used_tokens"),
            reader.optional<qint64>("window_tokens"), reader.optional<bool>("read_only")};
}

bool ChatContextUsage::pending() const {
    return status == u"queued"_s || status == u"compacting"_s;
}

bool ChatContextUsage::canOptimize() const {
    // A missing read_only counts as writable; only an explicit true blocks the action.
    return read_only != true &&
           (status == u"ready"_s || status == u"busy"_s || status == u"failed"_s);
}

bool ChatContextUsage::measurable() const {
    // The window must be at least 1 because fraction() and summary() divide by it.
    return status != u"unsupported"_s && used_tokens && window_tokens && *used_tokens >= 0 &&
           *window_tokens >= 1;
}

std::optional<double> ChatContextUsage::fraction() const {
    if (!measurable())
        return std::nullopt;
    return double(*used_tokens) / double(*window_tokens);
}

std::optional<ContextBand> ChatContextUsage::band() const {
    const auto share = fraction();
    if (!share)
        return std::nullopt;
    // Each limit belongs to the band above it: exactly 0.5 is Yellow, and a share over 1 stays
    // Red.
    if (*share < 0.5)
        return ContextBand::Green;
    if (*share < 0.65)
        return ContextBand::Yellow;
    if (*share < 0.8)
        return ContextBand::Orange;
    return ContextBand::Red;
}

std::optional<QString> ChatContextUsage::summary() const {
    if (!measurable())
        return std::nullopt;
    const qint64 used = *used_tokens;
    const qint64 window = *window_tokens;
    // Tenths of a percent, computed in integers so that halves round exactly.
    const qint64 tenths = roundedQuotient(used * 1000, window);
    // Small but real use would otherwise round to "0%": 50 of 128000 gives 0 tenths, so it reads
    // "<0.1%".
    const QString percent =
        used > 0 && used * 1000 < window ? u"<0.1%"_s : decimal(tenths, 1) + u'%';
    return tokens(used) + u" / "_s + tokens(window) + u" · "_s + percent;
}
