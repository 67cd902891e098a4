#pragma once

#include "Room/ChatRoom.h"
#include "Store/CachedHistory.h"

#include <QCoroTask>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>
#include <QUuid>

#include <memory>

//! The rooms' recent histories on disk, one file per room and account, so that a cold start shows
//! a room's history as soon as the first sync is in. All file work runs on one worker thread, one
//! operation at a time in the order submitted; results come back on the caller's thread. Writing
//! and reading never fail: a damaged, foreign or stale file is deleted and costs only its room,
//! and an account folder replaced by a link is left alone and costs only that account.
class MessageCache {
public:
    //! Creates no folder: the first write does.
    explicit MessageCache(QString directory);
    //! Finishes the work already submitted before it returns.
    ~MessageCache();
    MessageCache(const MessageCache&) = delete;
    MessageCache& operator=(const MessageCache&) = delete;

    //! The caches location's "RoomMessages" folder.
    static QString defaultDirectory();
    const QString& directory() const { return m_directory; }

    //! Writes the room's cached part, or deletes its file when it has none. Takes a copy, so
    //! later changes of the caller's room do not reach this write.
    void save(ChatRoom room, const QUuid& account, bool requiresDirectory);
    //! The account's kept histories of joined rooms, by room id.
    QCoro::Task<QHash<QString, CachedHistory>> read(const QUuid& account,
                                                    const QSet<QString>& joined);
    void remove(const QString& roomID, const QUuid& account);
    void removeAccount(const QUuid& account);
    //! Deletes the whole cache; throws std::filesystem::filesystem_error when that fails.
    QCoro::Task<> clear();
    //! Why the cache last left a folder alone, in the person's words; empty when it never did.
    QString refusal() const;

private:
    template <class Work> void submit(Work work);
    template <class Result, class Work> QCoro::Task<Result> perform(Work work);

    bool refusesLink(const QString& folder);
    QString accountFolder(const QUuid& account) const;
    QString filePath(const QString& roomID, const QUuid& account) const;

    QString m_directory;
    mutable QMutex m_refusalLock;
    QString m_refusal;
    QThread m_thread;
    //! Lives on the worker thread; queued calls to it form the serial queue.
    std::unique_ptr<QObject> m_queue;
};
