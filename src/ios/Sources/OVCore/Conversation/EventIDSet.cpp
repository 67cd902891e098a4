/*
 * Keeps a row's event ids in a list while they are few and in a hash set after that. Whether
 * `m_many` is empty tells every method which of the two holds the ids, so an insertion that
 * switches must fill one and clear the other.
 */
#include "Conversation/EventIDSet.h"

#include <algorithm>

EventIDSet::EventIDSet(std::initializer_list<QString> ids) {
    for (const QString& id : ids)
        insert(id);
}

void EventIDSet::insert(const QString& id) {
    if (!m_many.isEmpty()) {
        m_many.insert(id);
        return;
    }
    if (m_few.contains(id))
        return;
    if (m_few.size() < kListed) {
        m_few.append(id);
        return;
    }
    m_many = QSet<QString>(m_few.cbegin(), m_few.cend());
    m_many.insert(id);
    m_few = {};
}

void EventIDSet::unite(const EventIDSet& other) {
    if (!other.m_many.isEmpty() && m_many.isEmpty()) {
        QSet<QString> merged = other.m_many;
        for (const QString& id : std::as_const(m_few))
            merged.insert(id);
        m_many = std::move(merged);
        m_few = {};
        return;
    }
    if (!other.m_many.isEmpty()) {
        m_many.unite(other.m_many);
        return;
    }
    // Going through `insert` drops duplicates and switches storage midway if needed: 5 ids joined
    // with 6 different ones fill the list to 8, and the ninth moves all of them to the set.
    for (const QString& id : other.m_few)
        insert(id);
}

bool EventIDSet::contains(const QString& id) const {
    return m_many.isEmpty() ? m_few.contains(id) : m_many.contains(id);
}

bool EventIDSet::intersects(const QSet<QString>& ids) const {
    if (!m_many.isEmpty())
        return m_many.intersects(ids);
    return std::any_of(m_few.cbegin(), m_few.cend(),
                       [&](const QString& id) { return ids.contains(id); });
}

QStringList EventIDSet::values() const {
    return m_many.isEmpty() ? m_few : QStringList(m_many.cbegin(), m_many.cend());
}
