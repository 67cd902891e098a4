/*
 * Works out which picture stands for a Matrix user, without keeping any state. The results can
 * feed one another: account() finds the name behind a user id, choose() settles which name counts,
 * preset() turns a name into a built-in portrait's name and image() turns that into a source for
 * QML. Beside that chain, pictureSource() refers to a user's own picture and mosaic() picks the
 * members for a group's avatar.
 */
#include "Shell/Portrait.h"

#include "Style/Icons.h"
#include "Style/ResourceFiles.h"
#include "JSON/JSONValue.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The first two counts are also the divisors in preset(), so changing one gives many existing
// names a different portrait.
constexpr int kAnimals = 16;
constexpr int kPeople = 6;
constexpr int kChildbots = 6;

QStringList numbered(const QString& prefix, int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(prefix + QString::number(i));
    return names;
}

// The admin is tried before the members. An entry without a name, or with an empty one, is passed
// over, so the search goes on to the next.
std::optional<AvatarAccount> teamMember(const QString& userID, const Team& team) {
    if (team.admin && team.admin->matrixUserId == userID && team.admin->name &&
        !team.admin->name->isEmpty())
        return AvatarAccount{*team.admin->name, false};
    if (!team.humanMembers)
        return std::nullopt;
    for (const JSONValue& member : *team.humanMembers) {
        const JSONObject* object = member.object();
        if (!object)
            continue;
        const auto id = object->value(QStringLiteral("matrixUserId")).string();
        const auto name = object->value(QStringLiteral("name")).string();
        if (id == userID && name && !name->isEmpty())
            return AvatarAccount{*name, false};
    }
    return std::nullopt;
}

} // namespace

QStringList Portrait::presets() {
    return QStringList{QStringLiteral("orvanta")} + numbered(QStringLiteral("animal-"), kAnimals) +
           numbered(QStringLiteral("open-peeps-"), kPeople) +
           numbered(QStringLiteral("childbot-"), kChildbots);
}

// FNV-1a with the 32-bit constants, but fed whole code points instead of bytes, so names beyond
// ASCII give other values than a bytewise version. The multiplication wraps at 32 bits by design
// of the hash. The result must stay the same across runs, or portraits would change.
quint32 Portrait::hash(const QString& name) {
    quint32 hash = 2166136261u;
    for (const char32_t scalar : name.toUcs4()) {
        hash ^= scalar;
        hash *= 16777619u;
    }
    return hash;
}

QString Portrait::preset(const QString& name, bool agent) {
    if (agent && name == QStringLiteral("default"))
        return QStringLiteral("orvanta");
    // The remainder starts at 0 and the files at 1, hence the + 1. The name "a" hashes to
    // 3826002220: for an agent the remainder by 16 is 12, giving "animal-13"; for a person the
    // remainder by 6 is 4, giving "open-peeps-5".
    const quint32 value = hash(name);
    if (agent)
        return QStringLiteral("animal-") + QString::number(value % kAnimals + 1);
    return QStringLiteral("open-peeps-") + QString::number(value % kPeople + 1);
}

QString Portrait::localpart(const QString& userID) {
    // Drops the first character without looking at it, so the id is expected to start with its
    // "@": "@ann:home" gives "ann". Without a colon the whole rest is returned.
    const QString rest = userID.mid(1);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    return colon < 0 ? rest : rest.left(colon);
}

PortraitChoice Portrait::choose(const QString& userID, const std::optional<QString>& assignedAgent,
                                const std::optional<AvatarAccount>& account) {
    // An assigned agent wins over the account, and the account over the bare id. The last flag is
    // false only for that final fallback.
    if (assignedAgent)
        return {*assignedAgent, true, true};
    if (account)
        return {account->name, account->agent, true};
    return {localpart(userID), false, false};
}

std::optional<AvatarAccount>
Portrait::account(const QString& userID, const std::optional<QString>& sessionUserID,
                  const std::optional<Profile>& profile, const QList<Assistant>& managers,
                  const QList<Assistant>& workers, const QList<Team>& teams) {
    // The signed-in user is matched first, so the profile's name wins over any team entry for the
    // same id. Without a profile the search simply goes on through managers, workers and teams, in
    // that order.
    if (sessionUserID == userID && profile)
        return AvatarAccount{profile->name, false};
    for (const auto* list : {&managers, &workers}) {
        for (const Assistant& assistant : *list) {
            if (assistant.matrixUserID == userID)
                return AvatarAccount{assistant.name, true};
        }
    }
    for (const Team& team : teams) {
        if (auto member = teamMember(userID, team))
            return member;
    }
    return std::nullopt;
}

std::optional<QString> Portrait::pictureSource(const std::optional<QString>& mxc,
                                               const std::optional<QString>& dashboardID,
                                               const std::optional<QString>& name, bool agent) {
    if (mxc && mxc->startsWith(QStringLiteral("mxc://")))
        return *mxc;
    // Also reached when mxc is set but has another scheme. The dashboard "d1" and the agent "bo"
    // give "d1/agent/bo"; both parts are needed.
    if (dashboardID && name)
        return *dashboardID + (agent ? QStringLiteral("/agent/") : QStringLiteral("/human/")) +
               *name;
    return std::nullopt;
}

QStringList Portrait::mosaic(QStringList memberIDs) {
    // Sorting before the cut makes the same members give the same four, whatever order they arrive
    // in.
    std::sort(memberIDs.begin(), memberIDs.end());
    return memberIDs.mid(0, 4);
}

QString Portrait::image(const QString& name) {
    // Names come from run content too ("childbot-" and a number): never let one leave the folder.
    static const QRegularExpression resourceName(QStringLiteral("^[a-z0-9-]+$"));
    // A name such as "../x" fails the pattern and gets the generic person icon, before any path is
    // built from it.
    if (!resourceName.match(name).hasMatch())
        return Icons::source(QStringLiteral("person.crop.circle"));
    const QUrl url =
        ResourceFiles::url(QStringLiteral("portraits/") + name + QStringLiteral(".svg"));
    // A well-formed name without a matching file ends in the same icon.
    return url.isEmpty() ? Icons::source(QStringLiteral("person.crop.circle")) : url.toString();
}
