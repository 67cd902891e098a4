/*
 * Declares the tests for browser files and their rows, in which three of the tests take their
 * cases from a _data slot.
 */
#pragma once

#include <QObject>

class BrowserFileTests : public QObject {
    Q_OBJECT

private slots:
    void namesPathsAndSources_data();
    void namesPathsAndSources();
    void teamFilesAreVisibleInTheirOwnTeamsArea_data();
    void teamFilesAreVisibleInTheirOwnTeamsArea();
    void aWorkspaceFileAndATeamFileNeverCompareEqual();
    void equalFilesHashAlikeAndEveryFieldCounts();
    void rowShowsItsMetadataInOrder_data();
    void rowShowsItsMetadataInOrder();
};
