#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

//! The event ids one conversation row stands for. Nearly every row stands for one or two events,
//! and Qt's smallest hash set takes over a kilobyte, which a room of 10,000 rows paid for every
//! time it derived them; so a few ids stand in a list read in turn, and a row that folds many
//! (a long agent turn) keeps them in a hash set.
class EventIDSet {
public:
    EventIDSet() = default;
    EventIDSet(std::initializer_list<QString> ids);

    void insert(const QString& id);
    void unite(const EventIDSet& other);
    bool contains(const QString& id) const;
    bool intersects(const QSet<QString>& ids) const;
    qsizetype size() const { return m_many.isEmpty() ? m_few.size() : m_many.size(); }
    //! In no particular order.
    QStringList values() const;

private:
    //! Past this many ids, looking them up in turn costs more than the hash set's memory.
    static constexpr qsizetype kListed = 8;

    QStringList m_few;
    //! Holds every id once there are more than `kListed`; `m_few` is empty then.
    QSet<QString> m_many;
};
