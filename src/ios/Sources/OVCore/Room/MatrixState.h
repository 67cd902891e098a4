#pragma once

#include "Room/ChatRoom.h"
#include "Room/SyncResponse.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <optional>

//! All Matrix state of the signed-in account, folded from sync replies.
struct MatrixState {
    QHash<QString, ChatRoom> rooms;
    //! Pending invitation → user id of the inviter.
    QMap<QString, QString> inviters;
    //! Pending invitation → the invited room's display name.
    QMap<QString, QString> invites;
    //! The "m.direct" account data: user → direct rooms with that user, in listed order.
    QMap<QString, QStringList> directRooms;
    //! Sent as "since" in the next sync call.
    std::optional<QString> nextBatch;

    //! Takes the reply by value: the events of a reply handed over whole are moved into rooms.
    void apply(SyncResponse response, const std::optional<QString>& userID = std::nullopt);
    //! As `apply`, moving the events the rooms keep out of `response` and leaving the rest in it:
    //! its owner frees them where it likes (off the main thread).
    void applyTaking(SyncResponse& response, const std::optional<QString>& userID = std::nullopt);

    //! Whether a room shows its read status in the group form.
    bool usesGroupReadStatus(const QString& room, bool assistant) const;

private:
    //! With `freeRooms`, what a joined room leaves of the reply is freed once it is applied.
    void applyReply(SyncResponse& response, const std::optional<QString>& userID, bool freeRooms);
    void applyDirectRooms(const EventBatch& accountData);
    void applyInvite(const QString& room, const SyncResponse::Invite& invite,
                     const std::optional<QString>& userID);
    void applyJoined(const QString& room, SyncResponse::JoinedRoom& joined);
};
