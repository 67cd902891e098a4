/*
 * Sends the user's reply to a question or an approval into its room and tracks the progress by
 * request id. Both answers refuse while the room is already sending, then check that the request
 * is still in the store's current list, mark its id, await the send, and on delivery add the id to
 * one submitted set shared by questions and approvals. The session is copied before the wait so
 * that its id can be compared afterwards.
 */
#include "Store/AppStore.h"

void AppStore::setSendingDecision(const QString& id, bool sending) {
    QSet<QString> decisions = m_sendingDecisions;
    if (sending)
        decisions.insert(id);
    else
        decisions.remove(id);
    assign(m_sendingDecisions, std::move(decisions), &AppStore::sendingDecisionsChanged);
}

QCoro::Task<bool> AppStore::answer(QuestionRequest request, QHash<QString, QSet<QString>> selected,
                                   QHash<QString, QString> custom, QString transactionID) {
    if (!m_session || sending(request.roomID))
        co_return false;
    const AccountSession session = *m_session;
    const QList<QuestionRequest> pending = questions();
    // The caller's copy may be stale: a request no longer in the list is refused with a message
    // before anything is marked.
    if (!pending.contains(request)) {
        setError(QStringLiteral("提问已更新或结束，请查看最新内容。"));
        co_return false;
    }
    // No response means nothing to send; leaving here, ahead of the mark, needs no cleanup.
    const auto response = request.response(selected, custom, session.userID(), m_clock->now());
    if (!response)
        co_return false;
    const QString id = request.id();
    setSendingDecision(id, true);
    const bool delivered = co_await send(request.roomID, response->body, request.sender,
                                         transactionID, response->content);
    if (delivered)
        assign(m_submittedApprovals, m_submittedApprovals + QSet<QString>{id},
               &AppStore::submittedApprovalsChanged);
    // Another session may have become current during the wait, and its marks must stay untouched.
    if (isCurrent(session.id()))
        setSendingDecision(id, false);
    co_return delivered;
}

QCoro::Task<bool> AppStore::answer(Approval approval, bool approve, QString transactionID) {
    if (!m_session || sending(approval.roomID))
        co_return false;
    const AccountSession session = *m_session;
    const QList<Approval> pending = approvals();
    if (!pending.contains(approval)) {
        setError(QStringLiteral("审批已更新或结束，请重新核对请求。"));
        co_return false;
    }
    setSendingDecision(approval.id, true);
    const bool delivered =
        co_await send(approval.roomID, approval.command(approve), approval.sender, transactionID,
                      approval.answerContent(approve, session.userID()));
    if (delivered)
        assign(m_submittedApprovals, m_submittedApprovals + QSet<QString>{approval.id},
               &AppStore::submittedApprovalsChanged);
    if (isCurrent(session.id()))
        setSendingDecision(approval.id, false);
    co_return delivered;
}
