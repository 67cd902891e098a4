#include "Tasks/Lifecycle.h"

#include "Tasks/Models.h"
#include "Tasks/TaskRecord.h"
#include "Tasks/Team.h"

using namespace Qt::StringLiterals;

QString rawValue(RoomAction action) {
    switch (action) {
    case RoomAction::Archive:
        return u"archive"_s;
    case RoomAction::Unarchive:
        return u"unarchive"_s;
    case RoomAction::Delete:
        break;
    }
    return u"delete"_s;
}

std::optional<RoomAction> roomActionFromRawValue(const QString& text) {
    for (const RoomAction action : {RoomAction::Archive, RoomAction::Unarchive, RoomAction::Delete})
        if (rawValue(action) == text)
            return action;
    return std::nullopt;
}

bool RoomArchiveStatus::permits(RoomAction action) const {
    if (!is_task_room)
        return false;
    switch (action) {
    case RoomAction::Archive:
        return !archived && can_archive;
    case RoomAction::Unarchive:
        return archived && can_archive;
    case RoomAction::Delete:
        break;
    }
    return archived && can_delete;
}

RoomArchiveStatus RoomArchiveStatus::decode(const JSONReader& reader) {
    return {reader.required<bool>("is_task_room"), reader.required<bool>("archived"),
            reader.required<bool>("can_archive"), reader.required<bool>("can_delete")};
}

ArchivedRoomList::Room ArchivedRoomList::Room::decode(const JSONReader& reader) {
    return {reader.required<QString>("room_id"), reader.optional<QString>("name"),
            reader.optional<JSONObject>("room_meta")};
}

ArchivedRoomList ArchivedRoomList::decode(const JSONReader& reader) {
    return {reader.required<QList<Room>>("rooms")};
}

bool isSettledExecution(const QString& status) {
    return status == u"completed"_s || status == u"revision"_s || status == u"blocked"_s ||
           status == u"cancelled"_s;
}

bool BoardTask::cancellableStage() const {
    const TaskStage current = stage();
    if (status == u"revision"_s)
        return false;
    return current == TaskStage::Pending || current == TaskStage::Review ||
           current == TaskStage::Active;
}

QList<TaskRecord> BoardTask::unsettledExecutions(const QList<TaskRecord>& records) const {
    QList<TaskRecord> result;
    for (const TaskRecord& record : records) {
        if (record.team_id == teamID && record.main_task_id == taskID &&
            record.task_kind == u"execution"_s &&
            !isSettledExecution(record.status.value_or(QString())))
            result.append(record);
    }
    return result;
}

bool BoardTask::mayCancel(const Profile& profile, const QString& userID, const QList<Team>& teams,
                          bool main) const {
    if (!cancellableStage() || (!main && projectID.isEmpty()))
        return false;
    if (profile.permissionLevel == 1)
        return true;
    if (profile.permissionLevel != 2 || !teamID || teamID->isEmpty())
        return false;
    const QStringList accessible = profile.accessibleTeams.value_or(QStringList());
    if (accessible.contains(*teamID))
        return true;
    for (const Team& team : teams) {
        if (team.name != *teamID && team.title() != *teamID)
            continue;
        if (accessible.contains(team.name) || team.isAdmin(profile.name, userID))
            return true;
    }
    return false;
}
