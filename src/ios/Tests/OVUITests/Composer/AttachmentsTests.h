#pragma once

#include <QObject>

class AttachmentsTests : public QObject {
    Q_OBJECT

private slots:
    void excerptCutsOnACharacterBoundary_data();
    void excerptCutsOnACharacterBoundary();
    void photoTypeComesFromTheBytes_data();
    void photoTypeComesFromTheBytes();
    void brokenImageBytesAreRefused();
    void importTakesOneItem_data();
    void importTakesOneItem();
    void importPrefersALaterValidImage();
    void contentBeforeAndAfterUpload();
    void aHugeFileIsRefusedBeforeItIsRead();
    void aFileWithinTheLimitIsReadWhole();
};
