/*
 * Declares one end-to-end dictation test, its rows and its one-time setup.
 */
#pragma once

#include <QObject>

class VoiceEndToEndTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dictatesIntoTheComposerAndSends_data();
    void dictatesIntoTheComposerAndSends();
};
