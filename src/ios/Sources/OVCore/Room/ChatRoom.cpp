#include "Room/ChatRoom.h"

#include "Wire/WireNames.h"

#include <atomic>
#include <cmath>

ChatRoom::ChatRoom(QString id, const std::optional<QString>& name)
    : id(std::move(id)), name(name.value_or(this->id)) {}

void ChatRoom::setEvents(QHash<QString, MatrixEvent> events) {
    m_events = std::move(events);
    m_cachedMessages.reset();
    rebuildReferences();
}

// One draw from the system's random source, then a counter: a draw for every revision costs more
// than storing a small room's messages.
QUuid ChatRoom::newRevision() {
    static const QUuid base = QUuid::createUuid();
    static std::atomic<quint64> counter = 0;
    const quint64 n = ++counter;
    QUuid revision = base;
    revision.data1 ^= quint32(n);
    revision.data2 ^= quint16(n >> 32);
    revision.data3 ^= quint16(n >> 48);
    return revision;
}

std::optional<QUuid> ChatRoom::messageRevision() const {
    if (!m_cachedMessages)
        return std::nullopt;
    return m_cachedMessages->revision;
}

namespace {

//! An optional sign and decimal digits only, within the 64-bit range.
std::optional<qint64> wholeNumber(const QString& text) {
    const qsizetype start = text.startsWith('+') || text.startsWith('-') ? 1 : 0;
    if (text.size() == start)
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

//! A power level: a whole number in range, or the decimal text of one; absent when unreadable.
std::optional<qint64> level(const JSONObject& levels, const QString& key) {
    const auto it = levels.constFind(key);
    if (it == levels.cend())
        return 0;
    if (const auto number = it->number()) {
        if (*number != std::trunc(*number) || *number < -9.223372036854775808e18 ||
            *number >= 9.223372036854775808e18)
            return std::nullopt;
        return qint64(*number);
    }
    if (const auto text = it->string())
        return wholeNumber(*text);
    return std::nullopt;
}

//! The level under `name` in the `map` member, else the `fallback` member.
std::optional<qint64> levelFor(const JSONObject& levels, const QString& map, const QString& name,
                               const QString& fallback) {
    const auto it = levels.constFind(map);
    if (it != levels.cend()) {
        if (const auto* entries = it->object(); entries && entries->contains(name))
            return level(*entries, name);
    }
    return level(levels, fallback);
}

} // namespace

bool ChatRoom::canSendEvent(const QString& type, const QString& user) const {
    if (encrypted || !members.contains(user))
        return false;
    const auto have = levelFor(powerLevels, "users", user, "users_default");
    const auto need = levelFor(powerLevels, "events", type, "events_default");
    return have && need && *have >= *need;
}

bool ChatRoom::canPostMessage(const QString& user) const {
    return canSendEvent(wire::event::message, user);
}
