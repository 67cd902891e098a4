#pragma once

#include <QObject>

class ChatImageGalleryTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void galleryImageTest_data();
    void galleryImageTest();
    void messageGallery_data();
    void messageGallery();
    void roomPhotosNewestFirstOnce();
    void selectionAndStrip();
    void removedSelectionFallsBack();
    void longGalleriesReleaseHiddenPreviews();
    void matrixPreviewLoadsAndRefusalLocks();
    void refusedShareLocksTheImage_data();
    void refusedShareLocksTheImage();
};
