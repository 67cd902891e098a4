#pragma once

#include "Conversation/ChatContextUsage.h"
#include "Conversation/Execution.h"
#include "Store/Clock.h"
#include "Store/RunningTasks.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

//! The per-agent context usage of one room's meter: the last usage of each agent, the request
//! in flight per agent, the polling while a compaction is queued or running, and the popover's
//! confirmation target. Every task checks its stop token after each wait before it writes, so
//! a replaced or stopped task never touches the state.
class ContextControl {
public:
    //! One usage request for an agent; an action only on a task's first request.
    using Fetch = std::function<QCoro::Task<ChatContextUsage>(
        QString agent, std::optional<ContextAction> action, std::stop_token stop)>;

    //! What the action cell of one agent's row shows; the first rule that matches decides.
    struct Action {
        enum class Kind { Button, Progress, Label, Optimize, None };
        Kind kind = Kind::None;
        QString text;
        QString tooltip;
        QString accessible;
        //! What a tap sends: "retry", "cancel", "optimize" or empty.
        QString tap;
        friend bool operator==(const Action&, const Action&) = default;
    };

    ContextControl(QStringList ids, QMap<QString, QString> members, bool group, Fetch fetch,
                   Clock& clock, std::function<void()> changed);
    ~ContextControl();
    ContextControl(const ContextControl&) = delete;
    ContextControl& operator=(const ContextControl&) = delete;

    static constexpr int kMaxPolls = 60;
    static QString estimate() {
        return QStringLiteral("预计用时几秒到几十秒，长对话可能需要几分钟。");
    }

    const QStringList& ids() const { return m_ids; }
    bool group() const { return m_group; }
    const QHash<QString, ChatContextUsage>& values() const { return m_values; }
    const QSet<QString>& writing() const { return m_writing; }
    const QSet<QString>& failures() const { return m_failures; }
    const QSet<QString>& completed() const { return m_completed; }
    bool running(const QString& id) const { return m_jobs.contains(id); }
    bool opened() const { return m_opened; }
    const std::optional<QString>& target() const { return m_target; }

    //! Agents by used share, fullest first; unknown shares last, each group in id order.
    QStringList ordered() const;
    //! The member name, or the id when there is none or another agent has the same name.
    QString name(const QString& id) const;
    QString hint() const;
    Action action(const QString& id) const;
    //! "优化失败", "执行中" or "已优化" under the agent's name, or empty.
    QString statusLine(const QString& id) const;
    //! The footer under the rows: the estimate while one agent compacts, with "本轮结束后开始。"
    //! before it while one is queued; empty otherwise.
    QString footer() const;
    //! The confirmation is shown: the target's latest usage can be optimised.
    bool confirming() const;
    bool targetBusy() const;

    // The scene phase: no request goes out while it is not active.
    void setActive(bool active);
    bool active() const { return m_active; }

    //! The ring was tapped: confirmation closed, popover open, every idle agent asked again.
    void openPanel();
    void closePanel();
    void setTarget(std::optional<QString> target);
    //! The confirmation's button: closes it and asks for the compaction.
    void confirm();
    void request(const QString& id, std::optional<ContextAction> action, bool afterReply);
    void refresh();
    void stop();
    //! A turn that ends is asked again after the reply settles; one that starts, at once.
    void runsChanged(const QList<Execution>& old, const QList<Execution>& now);

private:
    QCoro::Task<> poll(QString id, std::optional<ContextAction> action, bool afterReply,
                       std::stop_token stop);
    //! The reply of one request; the wait before the next, none when the task is done.
    std::optional<std::chrono::milliseconds> received(const QString& id,
                                                      std::optional<ContextAction> action,
                                                      bool afterReply, int attempt,
                                                      const ChatContextUsage& usage);
    void failed(const QString& id);
    void notify() const;

    QStringList m_ids;
    QMap<QString, QString> m_members;
    bool m_group = false;
    Fetch m_fetch;
    Clock& m_clock;
    std::function<void()> m_changed;
    bool m_active = true;
    QHash<QString, ChatContextUsage> m_values;
    QHash<QString, std::stop_source> m_jobs;
    QSet<QString> m_writing;
    QSet<QString> m_failures;
    QSet<QString> m_completed;
    bool m_opened = false;
    std::optional<QString> m_target;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
