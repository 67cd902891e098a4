#pragma once

#include <QObject>

class AppStoreRulesTests : public QObject {
    Q_OBJECT

private slots:
    void roomAccess_data();
    void roomAccess();
    void knownAssistantRoomStaysForbidden();
    void memberRole_data();
    void memberRole();
    void assistantRooms();
    void pathHookWritesLeftRooms_data();
    void pathHookWritesLeftRooms();
    void equalTeamsStillRunTheHookAndAnnounce();
    void equalTextsAnnounceNothing();
    void loginIssue_data();
    void loginIssue();
    void connectionMessage_data();
    void connectionMessage();
    void backoffDoublesUpToThirtySeconds();
    void initialConnectionError_data();
    void initialConnectionError();
    void sendRoute_data();
    void sendRoute();
    void echoSettlesFailedDraftsAndQueuedMessages();
    void mentionTokens_data();
    void mentionTokens();
    void revokingCutsThePath();
};
