/*
 * Reports a dialog's answer as an index into its actions. A choice outside the list and a plain
 * closing both count as cancel, and once one answer is out, later ones are dropped.
 */
#include "Style/DialogChoice.h"

#include <QVariantMap>

void DialogChoice::setActions(const QVariantList& actions) {
    if (actions == m_actions)
        return;
    m_actions = actions;
    emit actionsChanged();
}

int DialogChoice::cancelIndex() const {
    for (int i = 0; i < m_actions.size(); ++i) {
        if (m_actions.at(i).toMap().value(QStringLiteral("role")).toString() ==
            QStringLiteral("cancel"))
            return i;
    }
    // Without a cancel action, closing the dialog answers with -1.
    return -1;
}

void DialogChoice::choose(int index) {
    answer(index >= 0 && index < m_actions.size() ? index : cancelIndex());
}

void DialogChoice::closed() {
    answer(cancelIndex());
}

void DialogChoice::answer(int index) {
    if (m_answered)
        return;
    // Set before the signal, so a handler that closes the dialog cannot trigger a second answer.
    m_answered = true;
    emit answered(index);
}
