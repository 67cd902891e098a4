/*
 * Decodes the controller's task listing into plain records, where a missing "task_id" fails the
 * record and the other keys may be absent.
 */
#include "TaskRecord.h"

TaskRecord TaskRecord::decode(const JSONReader& reader) {
    // The values are matched to the fields by position. Most neighbours share one type, so a
    // swapped pair would still compile; keep this order equal to the declaration.
    return {reader.required<QString>("task_id"),        reader.optional<QString>("parent_task_id"),
            reader.optional<QString>("main_task_id"),   reader.optional<QString>("task_kind"),
            reader.optional<QString>("title"),          reader.optional<QString>("status"),
            reader.optional<QString>("assigned_to"),    reader.optional<QString>("team_id"),
            reader.optional<QString>("project_id"),     reader.optional<QString>("room_id"),
            reader.optional<QString>("source_room_id"), reader.optional<QStringList>("depends_on"),
            reader.optional<JSONValue>("created_at")};
}

TaskIndex TaskIndex::decode(const JSONReader& reader) {
    return {reader.optional<bool>("complete"), reader.optional<QList<TaskRecord>>("tasks")};
}
