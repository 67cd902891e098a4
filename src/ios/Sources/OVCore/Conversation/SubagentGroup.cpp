/*
 * Folds a run's steps into timeline rows and words the header line above them. Each step is
 * searched for sub-agents: a step without one becomes a row of its own, while a sub-agent seen in
 * several steps keeps a single row that gathers their indices. Rows stay in order of first
 * appearance, and a later step can still change the status of an earlier row. counts() then works
 * from the finished rows, telling sub-agents from plain steps by their non-empty name.
 */
#include "Conversation/SubagentGroup.h"

#include "JSON/JSONContent.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Several statuses share one text, and an unknown one reads as unconfirmed. counts() compares
// against the texts for running and creating, so a change to either must be made there too.
QString label(const QString& status) {
    static const QHash<QString, QString> labels{
        {u"creating"_s, u"创建中"_s}, {u"pendingInit"_s, u"创建中"_s},
        {u"running"_s, u"工作中"_s},  {u"completed"_s, u"已完成"_s},
        {u"failed"_s, u"失败"_s},     {u"errored"_s, u"失败"_s},
        {u"stopped"_s, u"已停止"_s},  {u"interrupted"_s, u"已停止"_s},
        {u"shutdown"_s, u"已关闭"_s}, {u"created"_s, u"已创建"_s}};
    return labels.value(status, u"结果未确认"_s);
}

QList<JSONObject> objects(const JSONArray& array) {
    QList<JSONObject> result;
    for (const auto& element : array) {
        if (const auto* object = element.object())
            result.append(*object);
    }
    return result;
}

//! A target "name · task" names one sub-agent; one piece is the task alone.
JSONObject targetAgent(const QString& target) {
    QStringList pieces = target.split(u" · "_s);
    if (pieces.size() < 2)
        return {{"task", target}};
    // Only the first separator splits: "a · b · c" gives name "a" and task "b · c".
    const QString name = pieces.takeFirst();
    return {{"name", name}, {"task", pieces.join(u" · "_s)}};
}

// Sources are tried in order: the step's own `subagents` list, which wins even when empty, then
// the agents in a sub-agent tool's result, then the tool's target. An empty result means a plain
// step.
QList<JSONObject> subagentsOf(const JSONObject& step) {
    if (const auto* list = content::array(step, u"subagents"_s))
        return objects(*list);
    static const QStringList tools{u"spawn_agent"_s, u"wait_agent"_s, u"send_input"_s,
                                   u"resume_agent"_s, u"close_agent"_s};
    // The mere presence of `subagent_action` hides `tool_name`; `subagent_target` hides the target
    // in the arguments in the same way below.
    const QString key = step.contains(u"subagent_action"_s) ? u"subagent_action"_s : u"tool_name"_s;
    if (!tools.contains(content::string(step, key).value_or(QString())))
        return {};
    const auto* result = content::object(step, u"result"_s);
    const auto* agents =
        content::isNonEmptyObject(result) ? content::array(*result, u"agents"_s) : nullptr;
    if (agents && !agents->isEmpty())
        return objects(*agents);
    std::optional<QString> target;
    if (step.contains(u"subagent_target"_s)) {
        target = content::string(step, u"subagent_target"_s);
    } else if (const auto* arguments = content::object(step, u"arguments"_s)) {
        target = content::string(*arguments, u"target"_s);
    }
    if (target && !target->isEmpty())
        return {targetAgent(*target)};
    return {};
}

//! Stable portraits: the first six distinct names get six distinct ones.
class Avatars {
public:
    // Hashes the name to 0–5 and moves on to the next free value on a clash: "a" gives 97 % 6 = 1,
    // and "g" (103 % 6 = 1) then gets 2. With fewer than six names known a free value must exist,
    // so the loop ends; from the seventh name on, values are shared.
    int of(const QString& name) {
        if (const auto known = m_byName.constFind(name); known != m_byName.cend())
            return *known;
        int value = 0;
        for (const char byte : name.toUtf8())
            value = (value * 31 + quint8(byte)) % 6;
        while (m_byName.size() < 6 && m_taken.contains(value))
            value = (value + 1) % 6;
        m_byName.insert(name, value);
        m_taken.insert(value);
        return value;
    }

private:
    QHash<QString, int> m_byName;
    QSet<int> m_taken;
};

} // namespace

QList<SubagentGroup> SubagentGroup::rows(const QList<JSONObject>& steps) {
    QList<SubagentGroup> result;
    result.reserve(steps.size());
    // Holds positions rather than pointers, because appending may move the rows.
    QHash<QString, qsizetype> rowOfKey;
    int started = 0;
    Avatars avatars;
    for (int n = 0; n < steps.size(); ++n) {
        const auto agents = subagentsOf(steps[n]);
        if (agents.isEmpty()) {
            result.append({u"step-"_s + QString::number(n), {n}, {}, {}, {}, 0});
            continue;
        }
        const auto stepStatus = content::string(steps[n], u"status"_s);
        for (int p = 0; p < agents.size(); ++p) {
            const JSONObject& agent = agents[p];
            const QString name = content::string(agent, u"name"_s).value_or(QString());
            // The id identifies an agent, else its name. One with neither gets a key from step and
            // position, such as "anonymous-3-0", so it never merges with another.
            const QString key =
                content::string(agent, u"id"_s)
                    .value_or(name.isEmpty() ? u"anonymous-%1-%2"_s.arg(n).arg(p) : name);
            if (!rowOfKey.contains(key)) {
                // The number counts all sub-agent rows so far, named ones included: an unnamed
                // third one is shown as 3.
                const QString shown = name.isEmpty() ? u"子智能体 %1"_s.arg(started + 1) : name;
                ++started;
                rowOfKey.insert(key, result.size());
                result.append({u"child-"_s + key, {}, shown, {}, {}, avatars.of(shown) + 1});
            }
            SubagentGroup& row = result[rowOfKey.value(key)];
            // An agent listed twice in one step adds the index once. Steps are visited in rising
            // order, so looking at the last index is enough.
            if (row.indices.isEmpty() || row.indices.last() != n)
                row.indices.append(n);
            if (row.task.isEmpty())
                row.task = content::string(agent, u"task"_s).value_or(QString());
            // Used when the agent has no status of its own: a running step then shows it as being
            // created. The status is overwritten at each appearance, so the latest one stands,
            // whereas the first non-empty task is kept.
            const QString fallback = stepStatus == u"failed"_s    ? u"failed"_s
                                     : stepStatus == u"running"_s ? u"creating"_s
                                                                  : u"created"_s;
            row.status = label(content::string(agent, u"status"_s).value_or(fallback));
        }
    }
    return result;
}

QString SubagentGroup::counts(const QList<SubagentGroup>& rows, int steps, int tools, bool live) {
    QStringList parts{u"%1 步"_s.arg(steps)};
    if (tools >= 1)
        parts.append(u"%1 次工具"_s.arg(tools));
    const auto named = std::count_if(rows.cbegin(), rows.cend(),
                                     [](const SubagentGroup& row) { return !row.name.isEmpty(); });
    const auto working = std::count_if(rows.cbegin(), rows.cend(), [](const SubagentGroup& row) {
        return row.status == u"工作中"_s || row.status == u"创建中"_s;
    });
    // While live, the number is of those still working; otherwise it is of all sub-agents. Five
    // steps, two tools and one working agent give "5 步 · 2 次工具 · 1 个子智能体工作中".
    if (named >= 1) {
        if (live && working >= 1)
            parts.append(u"%1 个子智能体工作中"_s.arg(working));
        else
            parts.append(u"%1 个子智能体"_s.arg(named));
    }
    return parts.join(u" · "_s);
}
