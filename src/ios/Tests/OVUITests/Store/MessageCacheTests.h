/*
 * Declares the Qt Test cases for message history kept in files: file names and permissions, how
 * much is kept, reading and restoring, and removal. Qt Test runs the private slots in the order
 * they are declared. A slot ending in _data is not a test itself; it supplies the rows for the
 * slot of the same name.
 */
#pragma once

#include <QObject>

class MessageCacheTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    /* Runs before each data row as well as before each plain test, so whatever it prepares must be
       repeatable. */
    void init();
    void namesFilesByAccountAndRoomDigest_data();
    void namesFilesByAccountAndRoomDigest();
    void foldersAndFilesAreOwnerOnly();
    void existingFoldersBecomeOwnerOnly_data();
    void existingFoldersBecomeOwnerOnly();
    void linkedAccountFolderIsLeftAlone();
    void keepsTheNewestMessages_data();
    void keepsTheNewestMessages();
    void keepsEditsOfKeptMessagesAndEveryRedaction();
    void roomWithoutCachedPartLosesItsFile_data();
    void roomWithoutCachedPartLosesItsFile();
    void writesTheEventsCacheForm();
    void readRestoresWhatWasWritten();
    void readDeletesForeignStaleAndBrokenFiles();
    void readsFilesAsTheGenericDecoderDoes_data();
    void readsFilesAsTheGenericDecoderDoes();
    void readLeavesOutUnreadableEvents();
    void writeReplacesTheFileWhole();
    void leftoverTemporaryFileLeavesThePreviousHistory();
    void trimCutsToTheCachedPart();
    void trimKeepsARoomWithoutCachedPart();
    void restoreNeedsTheLatestEvent_data();
    void restoreNeedsTheLatestEvent();
    void restoreKeepsTheSyncedEntries_data();
    void restoreKeepsTheSyncedEntries();
    void restoreEqualsADerivationOfTheMergedEvents_data();
    void restoreEqualsADerivationOfTheMergedEvents();
    void removeDeletesARoomOrAnAccount();
    void clearDeletesEverything();
};
