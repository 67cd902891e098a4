/*
 * Creates a card's state with fresh transaction ids on first lookup and returns the stored one
 * afterwards. The reference points into the hash, where a later insertion may move entries, so
 * don't keep it across another lookup.
 */
#include "Messages/CardStates.h"

#include "Store/Draft.h"

CardStates::ApprovalState& CardStates::approval(const QString& identity) {
    auto found = m_approvals.find(identity);
    if (found == m_approvals.end())
        found = m_approvals.insert(identity, {false, newTransactionID(), newTransactionID(), {}});
    return *found;
}

CardStates::QuestionState& CardStates::question(const QString& identity,
                                                const QHash<QString, QSet<QString>>& initial) {
    auto found = m_questions.find(identity);
    if (found == m_questions.end())
        found = m_questions.insert(identity, {initial, {}, newTransactionID(), false});
    return *found;
}
