#pragma once

#include <QObject>

class ManagerInputsTests : public QObject {
    Q_OBJECT

private slots:
    void reminderSeconds_data();
    void reminderSeconds();
    void reminderMinutesText_data();
    void reminderMinutesText();
    void reminderSectionFollowsTheStore();
    void secureFailures_data();
    void secureFailures();
    void markersOnlyAtTheFirstMessage();
    void aSecureRequestShowsItsMessageThenItsCard_data();
    void aSecureRequestShowsItsMessageThenItsCard();
    void squadListHeight_data();
    void squadListHeight();
    void squadDraftIsKeptPerTemplate();
    void squadFormStates();
};
