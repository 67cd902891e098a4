/*
 * Builds what the team page shows from three sources: the team's own records, the workers the app
 * knows and the members of the team's room. Agents are gathered first as an ordered list of names,
 * then each name is looked up in both the team's records and the known workers. The skills found
 * on the way later choose the summary when the team has no description. People go through a
 * separate collector that keeps the first entry for each name, so the order in which they are
 * added decides their role and id. The admin and leader room checks use the team's fields alone.
 */
#include "Tasks/Team.h"

#include "Wire/AgentRuntimes.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

bool present(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// Returns a pointer into `list`, so the list must outlive it and stay unchanged meanwhile. When a
// name occurs twice the first entry wins.
const Assistant* named(const QList<Assistant>& list, const QString& name) {
    for (const Assistant& agent : list) {
        if (agent.name == name)
            return &agent;
    }
    return nullptr;
}

// A skill missing from the table is still shown, as a generic label followed by its id.
QString duty(const QStringList& skills) {
    QStringList texts;
    for (const QString& skill : skills)
        texts.append(TeamDirectory::skillRoles().value(skill, u"技能 · "_s + skill));
    return texts.join(u"  "_s);
}

//! The part after the first colon that follows a non-empty part; later colons stay in it.
std::optional<QString> serverName(const QString& userID) {
    // "@a:b:c" gives "b:c", so a port stays with its host. "@a:" and "@a" give none.
    qsizetype start = 0;
    while (start < userID.size() && userID[start] == u':')
        ++start;
    const qsizetype colon = userID.indexOf(u':', start);
    if (colon < 0 || colon + 1 >= userID.size())
        return std::nullopt;
    return userID.mid(colon + 1);
}

//! Builds the people list: each name once, ids made from the server name when missing.
class PeopleList {
public:
    // The room map is held by reference and must outlive this object.
    PeopleList(const QMap<QString, QString>& room, const std::optional<QString>& userID)
        : m_room(room) {
        if (userID)
            m_server = serverName(*userID);
    }

    void add(const QString& name, std::optional<QString> userID, const QString& role) {
        // Names are compared as given, not as displayed, so two people with the same display name
        // both stay. A later entry for a known name is dropped whole, even if it carries an id the
        // first one lacked.
        if (name.isEmpty() || m_seen.contains(name))
            return;
        m_seen.insert(name);
        // With the server "b:c", the name "ann" becomes "@ann:b:c". Without a server the id stays
        // unset and the name is shown as given.
        if (!userID && m_server)
            userID = u'@' + name + u':' + *m_server;
        QString shown = name;
        if (userID) {
            // The lookup yields an empty string for someone outside the room; a display name that
            // merely repeats the id is ignored as well, and the plain name stays.
            const QString display = m_room.value(*userID);
            if (!display.isEmpty() && display != *userID)
                shown = display;
        }
        m_people.append({shown, userID, role, QString(), QString()});
    }

    QList<TeamDirectory::Entry> people() const { return m_people; }

private:
    const QMap<QString, QString>& m_room;
    std::optional<QString> m_server;
    QSet<QString> m_seen;
    QList<TeamDirectory::Entry> m_people;
};

bool holdsAll(const QSet<QString>& skills, std::initializer_list<QString> wanted) {
    return std::all_of(wanted.begin(), wanted.end(),
                       [&skills](const QString& skill) { return skills.contains(skill); });
}

} // namespace

const QMap<QString, QString>& TeamDirectory::skillRoles() {
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid.
    static const QMap<QString, QString> roles{
        {u"debate-squad-host"_s, u"主持辩论，安排正反方发言并总结交锋要点。"_s},
        {u"debate-squad-pro"_s, u"正方辩手，负责立论、反问和结辩。"_s},
        {u"debate-squad-con"_s, u"反方辩手，负责质询、反驳和结辩。"_s},
        {u"dev-squad-leader"_s, u"协调研发任务，分配工作并验收交付。"_s},
        {u"dev-squad-developer"_s, u"负责功能开发和问题修复。"_s},
        {u"dev-squad-reviewer"_s, u"分析 Issue，梳理需求和影响范围。"_s},
        {u"dev-squad-tester"_s, u"设计测试用例，验证交付结果。"_s}};
    return roles;
}

QString Team::title() const {
    return key();
}

bool Team::isAdmin(const QString& name, const QString& userID) const {
    if (!admin)
        return false;
    // A Matrix id settles the matter alone: someone who shares the admin's name but has another id
    // is refused, with no fallback to the name.
    if (present(admin->matrixUserId))
        return *admin->matrixUserId == userID;
    return !name.isEmpty() && admin->name == name;
}

std::optional<QString> Team::leaderRoom(const QString& name, const QString& userID,
                                        const QSet<QString>& joined) const {
    if (isAdmin(name, userID) && leaderDMRoomID && joined.contains(*leaderDMRoomID))
        return leaderDMRoomID;
    return std::nullopt;
}

QList<Assistant> Team::agents() const {
    QList<Assistant> result;
    // Entries from `members` come first, so their record wins in later lookups by name when
    // `workerMembers` repeats an agent. Duplicates are kept here and dropped when the directory is
    // built.
    for (const Assistant& agent :
         members.value_or(QList<Assistant>()) + workerMembers.value_or(QList<Assistant>())) {
        if (agent.role != u"human"_s)
            result.append(agent);
    }
    return result;
}

std::optional<QString> Team::leader(const QList<Assistant>& agents) const {
    // The explicit leader name wins, even if no agent in the list bears it; the role is searched
    // only without one.
    if (present(leaderName))
        return leaderName;
    for (const Assistant& agent : agents) {
        if (agent.role == u"team_leader"_s)
            return agent.name;
    }
    return std::nullopt;
}

QList<Assistant> Team::teamWorkers(const QList<Assistant>& workers) const {
    QList<Assistant> result;
    for (const Assistant& worker : workers) {
        // Workers with no team are kept too, as their records may complete an agent the team
        // names. Only workers of another team are left out.
        if (!present(worker.team) || *worker.team == name ||
            (teamName && *worker.team == *teamName))
            result.append(worker);
    }
    return result;
}

TeamDirectory Team::directory(const QMap<QString, QString>& room, const QList<Assistant>& workers,
                              const std::optional<QString>& userID) const {
    const QList<Assistant> teamAgents = agents();
    const std::optional<QString> leaderName = leader(teamAgents);
    const QList<Assistant> known = teamWorkers(workers);

    // The order here is the order on the page: leader, the team's agents, then the listed worker
    // names. Repeats are harmless, since the loop below takes each name once.
    QStringList candidates;
    if (leaderName)
        candidates.append(*leaderName);
    for (const Assistant& agent : teamAgents)
        candidates.append(agent.name);
    candidates += workerNames.value_or(QStringList());
    // Only a team that names no agents itself falls back to the known workers. A worker without a
    // team must then be in the room to count.
    if (teamAgents.isEmpty() && workerNames.value_or(QStringList()).isEmpty()) {
        for (const Assistant& worker : known) {
            if (present(worker.team) || room.contains(worker.matrixUserID.value_or(QString())))
                candidates.append(worker.name);
        }
    }

    TeamDirectory result;
    QSet<QString> skills;
    QSet<QString> listed;
    for (const QString& agentName : candidates) {
        if (agentName.isEmpty() || listed.contains(agentName))
            continue;
        listed.insert(agentName);
        // Either pointer may be null: `agent` is the team's record, `worker` the app's. Skills,
        // runtime and id are each chosen separately, the worker's value first, so one entry can
        // mix both records.
        const Assistant* agent = named(teamAgents, agentName);
        const Assistant* worker = named(known, agentName);
        const QStringList own =
            worker && worker->skills && !worker->skills->isEmpty()
                ? *worker->skills
                : (agent ? agent->skills.value_or(QStringList()) : QStringList());
        for (const QString& skill : own)
            skills.insert(skill);
        const QString runtime = worker && present(worker->runtime)
                                    ? *worker->runtime
                                    : (agent ? agent->runtime.value_or(QString()) : QString());
        // An unset leader equals no name, so everyone is then a worker.
        const bool isLeader = agentName == leaderName;
        QString intro;
        // The team's responsibilities text serves the leader only; after it come the skill texts,
        // then a stock sentence for the role.
        if (isLeader && leaderResponsibilities && !leaderResponsibilities->trimmed().isEmpty())
            intro = leaderResponsibilities->trimmed();
        else if (!own.isEmpty())
            intro = duty(own);
        else
            intro = isLeader ? u"协调团队分工，跟进进度并验收成果。"_s
                             : u"执行分配的任务，汇报进度并提交成果。"_s;
        // A runtime without a label is shown by its raw name, and an empty one as unknown.
        const QString label =
            agentRuntime::labels().value(runtime, runtime.isEmpty() ? u"运行时未知"_s : runtime);
        std::optional<QString> id = worker && worker->matrixUserID ? worker->matrixUserID
                                    : agent                        ? agent->matrixUserID
                                                                   : std::nullopt;
        result.agents.append({agentName, id, isLeader ? u"Leader"_s : u"Worker"_s, label, intro});
    }

    // The admin goes in first so that a member entry of the same name cannot take its place and
    // lose the admin role.
    PeopleList people(room, userID);
    if (admin && present(admin->name))
        people.add(*admin->name, admin->matrixUserId, u"团队管理员"_s);
    for (const JSONValue& member : humanMembers.value_or(JSONArray())) {
        if (const auto text = member.string()) {
            people.add(*text, std::nullopt, QString());
        } else if (const JSONObject* object = member.object()) {
            const auto memberName = content::string(*object, u"name"_s);
            // The id is accepted under either spelling of the key; "matrixUserId" wins when both
            // are there.
            auto id = content::string(*object, u"matrixUserId"_s);
            if (!id)
                id = content::string(*object, u"matrixUserID"_s);
            if (memberName)
                people.add(*memberName, id, QString());
        }
    }
    // The people that `agents()` leaves out of this list are picked up here.
    for (const Assistant& member : members.value_or(QList<Assistant>())) {
        if (member.role == u"human"_s)
            people.add(member.name, member.matrixUserID, QString());
    }
    result.people = people.people();

    // The description wins if it holds more than spaces. Otherwise the agents' skills must cover a
    // full set between them, with the debate set tried first; one missing skill leads to the
    // placeholder text.
    if (description && !description->trimmed().isEmpty())
        result.summary = description->trimmed();
    else if (holdsAll(skills,
                      {u"debate-squad-host"_s, u"debate-squad-pro"_s, u"debate-squad-con"_s}))
        result.summary = u"按技能分工 · 主持人组织正反双方围绕辩题展开辩论。"_s;
    else if (holdsAll(skills,
                      {u"dev-squad-leader"_s, u"dev-squad-developer"_s, u"dev-squad-tester"_s}))
        result.summary = u"按技能分工 · 协作完成功能开发、测试和交付。"_s;
    else
        result.summary = u"暂无团队描述"_s;
    return result;
}
