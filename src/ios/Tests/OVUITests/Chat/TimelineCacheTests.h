#pragma once

#include <QObject>

class TimelineCacheTests : public QObject {
    Q_OBJECT

private slots:
    void durationText_data();
    void durationText();
    void turnDurations_data();
    void turnDurations();
    void rowsAreCachedPerRevision();
    void currentRowsOnlyWhileTheRoomIsUnchanged();
    void aPersonsMessageOnlyAddsItsRow();
    void progressiveReply_data();
    void progressiveReply();
};
