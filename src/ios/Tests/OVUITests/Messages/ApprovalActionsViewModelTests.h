#pragma once

#include <QObject>

class ApprovalActionsViewModelTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cardTexts_data();
    void cardTexts();
    void expandedDetails_data();
    void expandedDetails();
    void confirmationDialog_data();
    void confirmationDialog();
    void repeatedDecisionKeepsItsTransaction();
    void sendingShowsProgressThenSubmitted();
    void stateOutlivesTheViewButNotTheVersion();
};
