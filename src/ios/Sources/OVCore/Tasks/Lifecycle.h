#pragma once

#include "JSON/JSONDecoding.h"

#include <QList>
#include <QString>

#include <optional>

//! What can be done to a task room; the raw value is the last path component of the change.
enum class RoomAction { Archive, Unarchive, Delete };

QString rawValue(RoomAction action);
//! Exactly "archive", "unarchive" or "delete", letter case included.
std::optional<RoomAction> roomActionFromRawValue(const QString& text);

//! The archive state of one room as the controller reports it; all four flags are required.
struct RoomArchiveStatus {
    bool is_task_room = false;
    bool archived = false;
    bool can_archive = false;
    bool can_delete = false;

    //! Only task rooms change; archive and restore need `can_archive`, deleting an archived
    //! room needs `can_delete`.
    bool permits(RoomAction action) const;
    static RoomArchiveStatus decode(const JSONReader& reader);
};

//! The archived task rooms the person can see.
struct ArchivedRoomList {
    struct Room {
        QString room_id;
        std::optional<QString> name;
        std::optional<JSONObject> room_meta; // the archive list groups by its "teamName"
        static Room decode(const JSONReader& reader);
    };
    QList<Room> rooms;
    static ArchivedRoomList decode(const JSONReader& reader);
};

//! Execution statuses after which a record no longer counts as running.
bool isSettledExecution(const QString& status);
