#pragma once

#include "Style/KeyedListModel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! One line of a home page: a section heading, a conversation row or a room invitation.
struct HomeEntry {
    enum class Kind { Heading, Room, Invite };

    Kind kind = Kind::Heading;
    //! Unique within one page; a row keeps its delegate while its key stays.
    QString key;
    //! The heading's text or the row's title.
    QString text;
    QString roomID;
    //! The team a team row opens; empty for every other entry.
    QString team;
    int pending = 0;

    friend bool operator==(const HomeEntry&, const HomeEntry&) = default;
};

//! The entries of a home page, changed by key so that delegates keep their identity.
class HomeEntries : public KeyedListModel<HomeEntry, &HomeEntry::key> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        TextRole,
        RoomRole,
        TeamRole,
        PendingRole,
        StoreRole
    };

    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<HomeEntry>& entries() const { return m_rows; }
    //! Every entry's delegate draws from this store.
    void setStore(AppStore* store);
    //! Later entries with a key already used are dropped.
    void apply(QList<HomeEntry> entries) { applyRows(std::move(entries)); }

private:
    QPointer<AppStore> m_store;
};
