/*
 * Declares the slots Qt Test runs for the chat tools' logic. Each slot ending in _data runs before
 * its namesake, which then repeats once per row.
 */
#pragma once

#include <QObject>

class ToolsTests : public QObject {
    Q_OBJECT

private slots:
    void stripTop_data();
    void stripTop();
    void stripDrop_data();
    void stripDrop();
    void flightEnds();
    void noticeDetail();
    void filesNewestFirstEachOnce();
    void filesPageTheirOwnCopyOfTheRoom();
    void searchMatches_data();
    void searchMatches();
    void searchSkipsForeignAndKnownEvents();
    void searchNeverInEncryptedRooms();
    void snippet_data();
    void snippet();
    void matchingStep();
    void queriesDifferByAttempt();
};
