/*
 * Declares the tests of wave reading and the file engine, which share a temporary folder.
 */
#pragma once

#include <QObject>
#include <QTemporaryDir>

class AudioFileEngineTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWaves_data();
    void readsWaves();
    void engineHandsOnTheFileInBuffers();
    void missingFileHasNoFormat();

private:
    QTemporaryDir m_folder;
};
