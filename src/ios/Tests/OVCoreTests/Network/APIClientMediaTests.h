/*
 * Qt Test finds the tests through the private slots, which need Q_OBJECT; a slot ending in _data
 * fills the table for its namesake, and the others run once without rows.
 */
#pragma once

#include <QObject>

class APIClientMediaTests : public QObject {
    Q_OBJECT

private slots:
    void mediaParts_data();
    void mediaParts();
    void unusableURIsAreNotFetched_data();
    void unusableURIsAreNotFetched();
    void downloadFallsBackAfter404_data();
    void downloadFallsBackAfter404();
    void fallsBackWhenTheServerDoesNotKnowThePath_data();
    void fallsBackWhenTheServerDoesNotKnowThePath();
    void thumbnailQuery();
    void unsafePathComponentsAreRefused();
    void uploadRequest();
    void uploadReply_data();
    void uploadReply();
    void uploadReportsProgress();
};
