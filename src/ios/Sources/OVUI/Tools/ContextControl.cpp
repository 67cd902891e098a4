/*
 * Keeps the context usage of a set of agents current and derives from it the texts and actions
 * shown for them. A request replaces the agent's earlier job and starts a poll, which fetches,
 * hands the reply on to be stored and sleeps as long as it is told, until no further wait is due.
 * Values, failures, pending writes and completion marks are shared by the polls and the read-only
 * queries. Changes of this state are reported through one callback, after which the queries give
 * the new picture.
 */
#include "Tools/ContextControl.h"
#include "Conversation/Execution.h"
#include "Errors/Attempt.h"

#include <algorithm>

using namespace Qt::StringLiterals;

ContextControl::ContextControl(QStringList ids, QMap<QString, QString> members, bool group,
                               Fetch fetch, Clock& clock, std::function<void()> changed)
    : m_ids(std::move(ids)), m_members(std::move(members)), m_group(group),
      m_fetch(std::move(fetch)), m_clock(clock), m_changed(std::move(changed)) {}

ContextControl::~ContextControl() {
    // The sources share their stop state with the tokens held by the polls, so a poll that resumes
    // later returns before it stores anything.
    for (auto& job : m_jobs)
        job.request_stop();
}

QStringList ContextControl::ordered() const {
    QStringList result = m_ids;
    // An unknown share counts as -1 and sorts after real ones: with a at 0.2, b unknown and c at
    // 0.7 the order is c, a, b.
    const auto share = [&](const QString& id) {
        const auto found = m_values.constFind(id);
        return found == m_values.constEnd() ? -1.0 : found->fraction().value_or(-1.0);
    };
    std::stable_sort(result.begin(), result.end(),
                     [&](const QString& a, const QString& b) { return share(a) > share(b); });
    return result;
}

QString ContextControl::name(const QString& id) const {
    const QString display = m_members.value(id);
    if (display.isEmpty())
        return id;
    // Only the agents in m_ids are compared, so two agents called "Bot" both show their ids, while
    // another member of that name changes nothing.
    const bool shared = std::any_of(m_ids.cbegin(), m_ids.cend(), [&](const QString& other) {
        return other != id && m_members.contains(other) && m_members.value(other) == display;
    });
    return shared ? id : display;
}

QString ContextControl::hint() const {
    const QStringList order = ordered();
    const auto found = order.isEmpty() ? m_values.constEnd() : m_values.constFind(order.first());
    const std::optional<QString> summary =
        found == m_values.constEnd() ? std::nullopt : found->summary();
    if (!summary)
        return u"上下文用量暂不可用"_s;
    // A summary exists only if the order has a first entry, so first() is valid here.
    const QString prefix = m_group ? name(order.first()) + u" · "_s : QString();
    return prefix + u"上下文用量 "_s + *summary;
}

ContextControl::Action ContextControl::action(const QString& id) const {
    using Kind = Action::Kind;
    const auto found = m_values.constFind(id);
    // Failures come first because failed() also removes the value, and the next check would show
    // progress for an agent nobody is asking.
    if (m_failures.contains(id))
        return {Kind::Button, u"请求失败，重试"_s, {}, {}, u"retry"_s};
    // Progress stands for an action without a reply yet, or an agent never answered for. A plain
    // refresh keeps the old cell, as it does not enter m_writing.
    if (m_writing.contains(id) || found == m_values.constEnd())
        return {Kind::Progress, {}, {}, {}, {}};
    const ChatContextUsage& usage = *found;
    const bool readOnly = usage.read_only.value_or(false);
    if (usage.status == u"queued"_s)
        return readOnly ? Action{Kind::Label, u"已排队"_s, {}, {}, {}}
                        : Action{Kind::Button, u"取消排队"_s, {}, {}, u"cancel"_s};
    if (usage.status == u"compacting"_s)
        return {Kind::Label, u"优化中…"_s, {}, {}, {}};
    if (usage.canOptimize()) {
        // The short label goes on the button and the longer word into the tooltip and accessible
        // text: a busy agent shows "优化" with the tooltip "排队优化".
        const QString word = usage.status == u"busy"_s     ? u"排队优化"_s
                             : usage.status == u"failed"_s ? u"重试优化"_s
                                                           : u"优化上下文"_s;
        const QString label = usage.status == u"failed"_s ? u"重试"_s : u"优化"_s;
        return {Kind::Optimize, label, word, name(id) + u" · "_s + word, u"optimize"_s};
    }
    if (usage.status == u"unsupported"_s)
        return {Kind::Label, u"不支持优化"_s, {}, {}, {}};
    if (usage.status == u"unavailable"_s && !usage.summary())
        return {Kind::Label, u"暂无用量"_s, {}, {}, {}};
    if (readOnly)
        return {Kind::Label, u"只读"_s, {}, {}, {}};
    // With a summary to show and no action to offer, the cell stays empty.
    if (usage.summary())
        return {};
    return {Kind::Button, u"暂不可用，重试"_s, {}, {}, u"retry"_s};
}

QString ContextControl::statusLine(const QString& id) const {
    const auto found = m_values.constFind(id);
    // Failed and busy hide the completion mark, which stays in the set until the next request or
    // failure is handled by request().
    if (found != m_values.constEnd() && found->status == u"failed"_s)
        return u"优化失败"_s;
    if (found != m_values.constEnd() && found->status == u"busy"_s)
        return u"执行中"_s;
    return m_completed.contains(id) ? u"已优化"_s : QString();
}

QString ContextControl::footer() const {
    const auto any = [&](const QString& status) {
        return std::any_of(m_ids.cbegin(), m_ids.cend(), [&](const QString& id) {
            const auto found = m_values.constFind(id);
            return found != m_values.constEnd() && found->status == status;
        });
    };
    // Compacting wins over queued, so with one agent in each state the footer carries the estimate
    // alone.
    if (any(u"compacting"_s))
        return estimate();
    if (any(u"queued"_s))
        return u"本轮结束后开始。"_s + estimate();
    return {};
}

bool ContextControl::confirming() const {
    // A target alone is not enough: without a stored usage that can be optimised, the confirmation
    // stays hidden.
    if (!m_target)
        return false;
    const auto found = m_values.constFind(*m_target);
    return found != m_values.constEnd() && found->canOptimize();
}

bool ContextControl::targetBusy() const {
    return m_target && m_values.value(*m_target).status == u"busy"_s;
}

void ContextControl::setActive(bool active) {
    // Repeated calls with the same phase must do nothing, since activating asks all idle agents
    // again.
    if (m_active == active)
        return;
    m_active = active;
    if (active)
        refresh();
    else
        stop();
}

void ContextControl::openPanel() {
    m_target.reset();
    m_opened = true;
    notify();
    refresh();
}

void ContextControl::closePanel() {
    if (!m_opened)
        return;
    m_opened = false;
    notify();
}

void ContextControl::setTarget(std::optional<QString> target) {
    m_target = std::move(target);
    notify();
}

void ContextControl::confirm() {
    // The target is copied before it is cleared, so the confirmation is gone by the time the
    // request goes out.
    const std::optional<QString> agent = m_target;
    m_target.reset();
    notify();
    if (agent)
        request(*agent, ContextAction::Compact, false);
}

void ContextControl::request(const QString& id, std::optional<ContextAction> action,
                             bool afterReply) {
    // An action still waiting for its first reply is not replaced, so a refresh cannot discard its
    // outcome.
    if (m_writing.contains(id) || !m_active)
        return;
    if (const auto job = m_jobs.find(id); job != m_jobs.end())
        job->request_stop();
    if (action)
        m_writing.insert(id);
    m_failures.remove(id);
    m_completed.remove(id);
    std::stop_source source;
    // The job and the marks are set before poll() is called, because a QCoro task runs at once up
    // to its first suspension and may already finish there.
    m_jobs.insert(id, source);
    notify();
    m_running.start(poll(id, action, afterReply, source.get_token()));
}

void ContextControl::refresh() {
    if (!m_active)
        return;
    // Replacing a running poll also restarts its count of rounds.
    for (const QString& id : std::as_const(m_ids))
        if (!m_writing.contains(id))
            request(id, std::nullopt, false);
}

void ContextControl::stop() {
    for (auto& job : m_jobs)
        job.request_stop();
    m_jobs.clear();
    // Stopped polls no longer clear their own marks; an id left here would make request() refuse
    // that agent from then on. The values are kept, so the last usage is still there on return.
    m_writing.clear();
    m_target.reset();
    m_opened = false;
    notify();
}

void ContextControl::runsChanged(const QList<Execution>& old, const QList<Execution>& now) {
    // Equal lists mean a full refresh. Otherwise only agents whose running state flipped are
    // asked: from {a} to {a, b}, b is asked and a is left alone.
    if (old == now) {
        refresh();
        return;
    }
    const auto runs = [](const QList<Execution>& list, const QString& id) {
        return std::any_of(list.cbegin(), list.cend(),
                           [&](const Execution& execution) { return execution.agent == id; });
    };
    for (const QString& id : std::as_const(m_ids)) {
        const bool was = runs(old, id);
        const bool is = runs(now, id);
        if (was && !is)
            request(id, std::nullopt, true);
        else if (!was && is)
            request(id, std::nullopt, false);
    }
}

QCoro::Task<> ContextControl::poll(QString id, std::optional<ContextAction> action, bool afterReply,
                                   std::stop_token stop) {
    // id is taken by value because the coroutine outlives the caller's reference.
    for (int round = 0;; ++round) {
        if (stop.stop_requested())
            co_return;
        std::optional<ChatContextUsage> usage;
        // Only round 0 carries the action; later rounds just read, so a compaction is not
        // requested again with each poll.
        co_await attempt(m_fetch(id, round == 0 ? action : std::nullopt, stop), usage);
        // A stopped poll leaves m_jobs untouched too, as the entry may already belong to the
        // request that replaced it.
        if (stop.stop_requested())
            co_return;
        if (!usage) {
            failed(id);
            co_return;
        }
        const auto wait = received(id, action, afterReply, round, *usage);
        if (!wait)
            co_return;
        if (!co_await m_clock.sleep(*wait, stop) || stop.stop_requested())
            co_return;
    }
}

std::optional<std::chrono::milliseconds>
ContextControl::received(const QString& id, std::optional<ContextAction> action, bool afterReply,
                         int attempt, const ChatContextUsage& usage) {
    using namespace std::chrono_literals;
    m_writing.remove(id);
    const auto previous = m_values.constFind(id);
    // Compacting followed by ready counts as completed, except in a poll started by a cancel. This
    // must run before the insert below, which overwrites the previous status.
    if (action != ContextAction::Cancel && previous != m_values.constEnd() &&
        previous->status == u"compacting"_s && usage.status == u"ready"_s)
        m_completed.insert(id);
    m_values.insert(id, usage);
    // The confirmation closes once the new usage no longer allows what it asks about.
    if (m_target == id && !usage.canOptimize())
        m_target.reset();
    std::optional<std::chrono::milliseconds> wait;
    // After a turn ends, an unavailable first reply gets one more try a second later; a second one
    // ends the poll.
    if (afterReply && !action && attempt == 0 && usage.status == u"unavailable"_s)
        wait = 1s;
    else if (usage.pending() && attempt < kMaxPolls)
        wait = usage.status == u"queued"_s ? 5s : 2s;
    else
        m_jobs.remove(id);
    notify();
    return wait;
}

void ContextControl::failed(const QString& id) {
    m_writing.remove(id);
    m_failures.insert(id);
    if (m_target == id)
        m_target.reset();
    // Dropping the old value moves the agent to the unknown shares, and its cell offers a retry.
    m_values.remove(id);
    m_jobs.remove(id);
    notify();
}

void ContextControl::notify() const {
    if (m_changed)
        m_changed();
}
