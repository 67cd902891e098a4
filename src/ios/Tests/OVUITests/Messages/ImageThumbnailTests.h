#pragma once

#include <QObject>

class ImageThumbnailTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodedSizes_data();
    void decodedSizes();
    void orientationIsApplied_data();
    void orientationIsApplied();
    void decodingRunsOffTheMainThread();
    void cachedBytesNeedNoRequest();
    void replyForAnotherSessionIsDropped();
    void withoutSessionTheFetchFails();
    void draftSourceLoadsAndReloadsByKey();
    void viewGoneBeforeTheReplyAppliesNothing();
};
