#include "Composer/ComposerViewModel.h"

#include "Chat/ChatViewModel.h"
#include "Composer/ExecutionActionsViewModel.h"
#include "Conversation/Execution.h"
#include "Room/ChatRoom.h"
#include "Wire/WireNames.h"

namespace {

StopTarget stopEntry(const Execution& execution, const QString& title) {
    return {.agent = execution.agent, .run = execution.run, .title = title};
}

} // namespace

// ---- Executions ----

QString ComposerViewModel::displayName(const QString& user) const {
    const ChatRoom* chatRoom = room();
    return chatRoom ? chatRoom->members.value(user, user) : user;
}

std::optional<Execution> ComposerViewModel::activeExecution(const QString& agent,
                                                            const QString& run) const {
    if (!store())
        return std::nullopt;
    for (const Execution& execution : store()->active(roomID()))
        if (execution.agent == agent && execution.run == run)
            return execution;
    return std::nullopt;
}

ComposerState::Controls ComposerViewModel::deriveControls() const {
    ComposerState::Controls controls;
    const QList<QueuedMessage> messages = queue();
    if (m_chat && m_chat->ready() && store())
        controls.controlsVisible = !messages.isEmpty() || (!store()->active(roomID()).isEmpty() &&
                                                           (!m_selected || m_chat->thread()));
    controls.statusText = statusTextOf();
    const bool rejected = m_selected && m_chat && m_chat->thread() && store() &&
                          store()->stopRequest(*m_selected, roomID()) == StopRequest::Rejected;
    controls.statusColor = rejected ? QStringLiteral("danger") : QStringLiteral("running");
    controls.stopMenu = stopMenuOf();
    controls.stops = stopsOf(controls.stopMenu);
    controls.stopEnabled = !sending();
    controls.targetChoices = targetChoicesOf();
    controls.queueToggleVisible = !messages.isEmpty();
    controls.queueToggleText = queueToggleTextOf(messages);
    controls.queueToggleWarning = failedQueued() > 0;
    controls.showQueue = m_showQueue;
    controls.queueInline = m_showQueue && !m_accessibilitySize && !messages.isEmpty();
    controls.queueSheet = m_showQueue && m_accessibilitySize && !messages.isEmpty();
    controls.queueRows = queueRowsOf(messages);
    controls.queueBusy = sending();
    controls.queueSendEnabled = queueSendAllowed();
    controls.queueHeight = queueHeightOf(messages);
    return controls;
}

QString ComposerViewModel::statusTextOf() const {
    if (!store() || !m_chat)
        return {};
    const std::optional<Execution>& selected = m_selected;
    if (selected && m_chat->thread()) {
        const auto stop = store()->stopRequest(*selected, roomID());
        const QString state = stop == StopRequest::Waiting    ? QStringLiteral("停止中")
                              : stop == StopRequest::Rejected ? QStringLiteral("停止被拒绝")
                                                              : QStringLiteral("执行中");
        return state + QStringLiteral(" · ") + displayName(selected->agent);
    }
    const QStringList targets = m_draft.targets();
    if (targets.size() < 2 || m_draft.edit)
        return {};
    QStringList waiting;
    for (const Execution& execution : store()->active(roomID()))
        if (targets.contains(execution.agent) &&
            store()->stopRequest(execution, roomID()) == StopRequest::Waiting)
            waiting.append(displayName(execution.agent));
    if (!waiting.isEmpty())
        return QStringLiteral("停止中 · ") + waiting.join(QStringLiteral("、"));
    if (m_route.supplement)
        return QStringLiteral("补充给 %1 个 Agent").arg(m_route.supplement->others.size() + 1);
    return {};
}

QList<StopTarget> ComposerViewModel::stopsOf(bool menu) const {
    QList<StopTarget> entries;
    if (!store() || !m_chat)
        return entries;
    if (m_selected && m_chat->thread()) {
        if (ExecutionActionsViewModel::stopOffered(*store(), *m_selected, roomID()))
            entries.append(stopEntry(*m_selected, QStringLiteral("停止")));
        return entries;
    }
    if (menu)
        for (const Execution& execution : store()->stoppableTargets(m_draft, roomID()))
            entries.append(stopEntry(execution, execution.agent));
    return entries;
}

bool ComposerViewModel::stopMenuOf() const {
    const bool threadSelected = m_chat && m_chat->thread() && m_selected;
    return !threadSelected && m_draft.targets().size() > 1 && !m_draft.edit && store() &&
           !store()->stoppableTargets(m_draft, roomID()).isEmpty();
}

QList<TargetChoice> ComposerViewModel::targetChoicesOf() const {
    QList<TargetChoice> choices;
    if (!store() || m_selected || !m_draft.targets().isEmpty() || m_draft.edit)
        return choices;
    for (const Execution& execution : store()->active(roomID()))
        choices.append({.id = execution.agent, .title = displayName(execution.agent)});
    return choices;
}

void ComposerViewModel::chooseTarget(const QString& agent) {
    Draft composed = draft();
    composed.mention = agent;
    setDraft(composed);
}

void ComposerViewModel::requestStop(const QString& agent, const QString& run) {
    const std::optional<Execution> execution = activeExecution(agent, run);
    if (!execution || !store())
        return;
    ExecutionActionsViewModel::requestStop(*store(), *execution, roomID(), m_running);
}

// ---- Queue ----

std::optional<Execution> ComposerViewModel::queueAction() const {
    AppStore* current = store();
    if (!current || !m_chat || !m_chat->ready() ||
        !current->canPost(roomID(), wire::event::message) || !dictationReady())
        return std::nullopt;
    const Draft& composed = m_draft;
    if (sending() || composed.busy() || changedTarget() || composed.edit || composed.failedRoute ||
        !hasContent(composed))
        return std::nullopt;
    const std::optional<Execution>& selected = m_selected;
    if (!selected || current->stopRequest(*selected, roomID()) == StopRequest::Waiting ||
        !current->canQueue(*selected, roomID()))
        return std::nullopt;
    return selected;
}

QList<QueuedMessage> ComposerViewModel::queue() const {
    return store() ? store()->queues().value(roomID()) : QList<QueuedMessage>();
}

int ComposerViewModel::failedQueued() const {
    int failed = 0;
    for (const QueuedMessage& message : queue())
        if (message.failed() && !store()->sending(message, roomID()))
            ++failed;
    return failed;
}

std::optional<QueuedMessage> ComposerViewModel::queued(const QString& id) const {
    for (const QueuedMessage& message : queue())
        if (message.id == id)
            return message;
    return std::nullopt;
}

QString ComposerViewModel::queueToggleTextOf(const QList<QueuedMessage>& messages) const {
    const qsizetype count = messages.size();
    if (const int failed = failedQueued(); failed > 0)
        return QStringLiteral("排队 %1 · 失败 %2").arg(count).arg(failed);
    if (std::any_of(messages.begin(), messages.end(), [&](const QueuedMessage& message) {
            return store()->sending(message, roomID());
        }))
        return QStringLiteral("排队 %1 · 发送中").arg(count);
    return QStringLiteral("%1 条排队中").arg(count);
}

void ComposerViewModel::toggleQueue() {
    m_focused = false;
    m_showQueue = !m_showQueue;
    notify();
}

void ComposerViewModel::closeQueue() {
    m_showQueue = false;
    notify();
}

QList<QueuedMessageRow> ComposerViewModel::queueRowsOf(const QList<QueuedMessage>& messages) const {
    QList<QueuedMessageRow> rows;
    for (qsizetype index = 0; index < messages.size(); ++index) {
        const QueuedMessage& message = messages.at(index);
        const QString position = QString::number(index + 1);
        const std::optional<QString> file =
            message.extra.value(QStringLiteral("filename")).string();
        QString state;
        QString stateColor = QStringLiteral("muted");
        if (store()->sending(message, roomID())) {
            state = QStringLiteral("发送中…");
        } else if (message.failed()) {
            state = message.deliveryError.value_or(QStringLiteral("发送失败，内容已保留。"));
            stateColor = QStringLiteral("waiting");
        }
        const QString send = message.failed() ? QStringLiteral("重试") : QStringLiteral("提前发送");
        rows.append(
            {.id = message.id,
             .text = position + QStringLiteral(". ") + message.text,
             .file = file && *file != message.text ? *file : QString(),
             .state = state,
             .stateColor = stateColor,
             .sendText = send,
             .sendLabel = send + u'第' + position + QStringLiteral("条排队消息"),
             .removeLabel = QStringLiteral("移除第") + position + QStringLiteral("条排队消息"),
             .expanded = m_expandedQueued == message.id});
    }
    return rows;
}

bool ComposerViewModel::queueSendAllowed() const {
    return !sending() && store() && store()->canPost(roomID(), wire::event::message);
}

int ComposerViewModel::queueHeightOf(const QList<QueuedMessage>& messages) const {
    if (m_accessibilitySize)
        return -1;
    const bool anyFailed =
        std::any_of(messages.begin(), messages.end(),
                    [](const QueuedMessage& message) { return message.failed(); });
    if (m_expandedQueued || anyFailed)
        return 160;
    return int(std::min<qsizetype>(160, 50 * messages.size()));
}

void ComposerViewModel::expandQueued(const QString& id) {
    m_expandedQueued = m_expandedQueued == id ? std::nullopt : std::optional(id);
    notify();
}

void ComposerViewModel::sendQueued(const QString& id) {
    const std::optional<QueuedMessage> message = queued(id);
    if (message && queueSendAllowed())
        m_running.start(store()->sendQueued(*message, roomID(), false));
}

void ComposerViewModel::removeQueued(const QString& id) {
    const std::optional<QueuedMessage> message = queued(id);
    if (message && !sending())
        store()->removeQueued(*message, roomID());
}
