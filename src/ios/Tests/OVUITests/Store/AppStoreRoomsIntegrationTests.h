/*
 * Declares the Qt Test slots that run the store against a test deployment, called in the order
 * they stand here.
 */
#pragma once

#include <QObject>

class AppStoreRoomsIntegrationTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void archivesAndRestoresATaskRoom();
    void acceptsAnInvitation();
    void opensAtTheMarkerPagesBackAndMarksRead();
    void searchesPageByPage();
    void declinesAnInvitation();
    void answersAScriptedQuestionAndApproval();
    void aRepliedRunShowsOneProcess();
};
