/*
 * Decodes teams from the controller's JSON and answers two questions about them: whether a person
 * belongs, by name, and which key stands for the team. Both answers are computed from the decoded
 * fields on each call.
 */
#include "Tasks/Team.h"

Team::Admin Team::Admin::decode(const JSONReader& reader) {
    return {reader.optional<QString>("name"), reader.optional<QString>("matrixUserId")};
}

bool Team::includes(const QString& human) const {
    // Without this an empty name would match an admin or member whose stored name is empty too.
    if (human.isEmpty())
        return false;
    // An unset admin name equals no string, so an admin without one falls through to the member
    // list.
    if (admin && admin->name == human)
        return true;
    for (const JSONValue& member : humanMembers.value_or(JSONArray())) {
        if (member.string() == human)
            return true;
        if (const auto* object = member.object();
            object && object->value(QStringLiteral("name")).string() == human)
            return true;
    }
    return false;
}

QString Team::key() const {
    return teamName && !teamName->isEmpty() ? *teamName : name;
}

Team Team::decode(const JSONReader& reader) {
    return {reader.required<QString>("name"),
            reader.optional<QString>("teamName"),
            reader.optional<QString>("description"),
            reader.optional<QString>("leaderResponsibilities"),
            reader.optional<QList<Assistant>>("workerMembers"),
            reader.optional<QList<Assistant>>("members"),
            reader.optional<Admin>("admin"),
            reader.optional<QString>("leaderName"),
            reader.optional<QString>("teamRoomID"),
            reader.optional<QString>("leaderDMRoomID"),
            reader.optional<QStringList>("workerNames"),
            reader.optional<JSONArray>("humanMembers")};
}

TeamList TeamList::decode(const JSONReader& reader) {
    // A reply without "teams" leaves the list unset, which differs from an empty list.
    return {reader.optional<QList<Team>>("teams")};
}
