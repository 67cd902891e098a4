/*
 * Declares the invitation row's test slots, which run in this order; only the first is
 * table-driven.
 */
#pragma once

#include <QObject>

class InviteRowViewModelTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheInvitation_data();
    void showsTheInvitation();
    void followsTheStore();
    void answeringDisablesTheButtonsUntilItFails();
    void acceptsAnInjectedInvitation();
};
