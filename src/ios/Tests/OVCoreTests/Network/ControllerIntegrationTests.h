/*
 * Declares a Qt Test class whose private slots the framework runs in order of declaration, with
 * initTestCase called before the others.
 */
#pragma once

#include <QObject>

class ControllerIntegrationTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void signInAndOut();
    void refusedSignInIsSignedOutAgain();
    void dashboardSignInAndOut();
    void teamFilesListUploadAndDownload();
    void personalSaveNeverReplaces();
    void previewCopiesComeAndGo();
    void controllerReadsDecodeTheDemo();
};
