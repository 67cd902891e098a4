/*
 * Turns one message of a room into an approval card and carries the user's decision to the store.
 * update() rebuilds the approval, prompt and status from the store's current data, and the getters
 * derive their texts from these. What the user does to the card, such as expanding it or picking
 * an answer, lives in the shared card states instead, so it outlasts this object. A decision takes
 * two steps: choose() records it and opens the dialog, then confirm() sends it or dismiss() drops
 * it.
 */
#include "Messages/ApprovalActionsViewModel.h"

#include "Messages/DecisionTexts.h"
#include "Runs/RunWaits.h"
#include "Store/AppStore.h"
#include "Wire/WireNames.h"

using namespace Qt::StringLiterals;

// These are the store signals the card depends on: the message itself, the session, work under
// way, submitted answers, and the agents.
ApprovalActionsViewModel::ApprovalActionsViewModel(QObject* parent)
    : DecisionCardViewModel({&AppStore::matrixChanged, &AppStore::sessionChanged,
                             &AppStore::sendingRoomsChanged, &AppStore::sendingDecisionsChanged,
                             &AppStore::submittedApprovalsChanged, &AppStore::managersChanged,
                             &AppStore::workersChanged},
                            parent) {}

void ApprovalActionsViewModel::setMessageID(const QString& message) {
    if (m_messageID == message)
        return;
    m_messageID = message;
    emit inputsChanged();
    update();
}

void ApprovalActionsViewModel::update() {
    const std::optional<ChatMessage> message = runMessage(m_store, m_roomID, m_messageID);
    std::optional<Approval> approval =
        message ? Approval::from(*message, m_roomID, m_store->agentIDs()) : std::nullopt;
    m_approval = std::move(approval);
    // The message is read only when there is an approval, and an approval can only come from a
    // message that was found.
    m_prompt = m_approval ? zudarPrompt(*m_approval, message->body) : std::nullopt;
    m_status = m_approval ? m_store->status(*m_approval) : DecisionStatus::Pending;
    // Drawn again when the request expires.
    redrawAfter(m_approval ? m_approval->expiresAt : std::nullopt);
    emit changed();
}

// Null without an approval. Otherwise the entry is looked up by the request's version and created
// on first use, even when a plain getter asks first.
CardStates::ApprovalState* ApprovalActionsViewModel::state() const {
    if (!m_approval)
        return nullptr;
    return &cardStates().approval(m_approval->sourceVersion);
}

std::optional<bool> ApprovalActionsViewModel::choice() const {
    const CardStates::ApprovalState* shown = state();
    return shown ? shown->choice : std::nullopt;
}

// Sends no signal; callers emit changed() themselves once the choice is set.
void ApprovalActionsViewModel::setChoice(std::optional<bool> choice) {
    if (CardStates::ApprovalState* shown = state())
        shown->choice = choice;
}

QString ApprovalActionsViewModel::title() const {
    return m_approval ? u"工具审批 · "_s + m_approval->tool : QString();
}

QString ApprovalActionsViewModel::statusText() const {
    // A decision on its way to the store takes precedence over the stored status, which may still
    // be pending.
    if (m_approval && m_store && m_store->sendingDecisions().contains(m_approval->id))
        return u"提交中…"_s;
    return decisionStatusText(m_status);
}

QString ApprovalActionsViewModel::riskDetails() const {
    return m_approval ? m_approval->riskDetails.value_or(QString()) : QString();
}

QString ApprovalActionsViewModel::severityText() const {
    return m_approval && m_approval->severity ? u"风险级别 · "_s + *m_approval->severity
                                              : QString();
}

// Needs a pending request and the right to post messages in the request's own room, because the
// answer goes out there.
bool ApprovalActionsViewModel::mayDecide() const {
    return m_approval && m_status == DecisionStatus::Pending &&
           m_store->canPost(m_approval->roomID, wire::event::message);
}

// Stricter than mayDecide(): while the room is sending, the card may still be decided but its
// buttons are off.
bool ApprovalActionsViewModel::actionsEnabled() const {
    return mayDecide() && !m_store->sending(m_approval->roomID);
}

bool ApprovalActionsViewModel::expanded() const {
    const CardStates::ApprovalState* shown = state();
    return shown && shown->expanded;
}

QString ApprovalActionsViewModel::detailsTitle() const {
    return expanded() ? u"收起工具参数"_s : u"查看工具参数"_s;
}

QString ApprovalActionsViewModel::detailsSymbol() const {
    return expanded() ? u"chevron.down"_s : u"chevron.right"_s;
}

QString ApprovalActionsViewModel::senderLine() const {
    return m_approval ? m_approval->sender + u" · "_s + m_approval->runtime : QString();
}

QString ApprovalActionsViewModel::requestLine() const {
    return m_approval ? u"请求 · "_s + m_approval->requestID : QString();
}

QString ApprovalActionsViewModel::contextLine() const {
    return m_approval && !m_approval->contextID.isEmpty()
               ? u"执行上下文 · "_s + m_approval->contextID
               : QString();
}

QStringList ApprovalActionsViewModel::detailLines() const {
    QStringList lines;
    // An approval without a context id gives two lines, sender and request; without an approval
    // the list is empty.
    for (const QString& line : {senderLine(), requestLine(), contextLine()})
        if (!line.isEmpty())
            lines.append(line);
    return lines;
}

QString ApprovalActionsViewModel::dialogTitle() const {
    // The choice has three states: none means no dialog, true asks to approve and false asks to
    // reject.
    const std::optional<bool> chosen = choice();
    if (!chosen)
        return {};
    return *chosen ? u"批准这次工具调用？"_s : u"拒绝这次工具调用？"_s;
}

QString ApprovalActionsViewModel::dialogMessage() const {
    if (!m_approval)
        return {};
    return m_approval->sender + u" · "_s + m_approval->tool + u"\n仅处理请求 "_s +
           m_approval->requestID + u"，结果将发送到当前协作房间。"_s;
}

QString ApprovalActionsViewModel::dialogAction() const {
    const std::optional<bool> chosen = choice();
    if (!chosen)
        return {};
    return *chosen ? u"批准本次"_s : u"拒绝本次"_s;
}

// Both ids were made with the card's state, so answering the same way again reuses the same id,
// while allow and reject never share one.
QString ApprovalActionsViewModel::transaction(bool approve) {
    CardStates::ApprovalState* shown = state();
    if (!shown)
        return {};
    return approve ? shown->approveTransaction : shown->rejectTransaction;
}

void ApprovalActionsViewModel::toggleExpanded() {
    if (CardStates::ApprovalState* shown = state()) {
        shown->expanded = !shown->expanded;
        emit changed();
    }
}

void ApprovalActionsViewModel::choose(bool approve) {
    // Checked again here, as the state may have changed since the button was drawn.
    if (!actionsEnabled())
        return;
    setChoice(approve);
    emit changed();
}

void ApprovalActionsViewModel::confirm() {
    const std::optional<bool> chosen = choice();
    if (!chosen || !m_store)
        return;
    const bool approve = *chosen;
    // Cleared before the answer is started, so a second confirm() finds no choice and returns. The
    // decision was copied into approve beforehand for this reason.
    setChoice(std::nullopt);
    emit changed();
    // Bound to no view: leaving the screen does not stop the answer.
    m_running.start(m_store->answer(*m_approval, approve, transaction(approve)));
}

void ApprovalActionsViewModel::dismiss() {
    // After confirm() the choice is already empty, so a dialog that reports its closing as well
    // causes no further signal.
    if (!choice())
        return;
    setChoice(std::nullopt);
    emit changed();
}
