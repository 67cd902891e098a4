#pragma once

#include "Voice/SpeechInput.h"

#include <QObject>
#include <QTemporaryDir>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

//! Dictation for the voice views' Quick tests and previews: a recorder is fed from the spoken
//! English fixtures instead of the microphone, and the stored language is set for the test and
//! put back afterwards.
class VoiceFixture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    //! Whole fixture files handed to recorders so far.
    Q_PROPERTY(int filesEnded READ filesEnded NOTIFY filesEndedChanged)

public:
    explicit VoiceFixture(QObject* parent = nullptr);
    ~VoiceFixture() override;

    int filesEnded() const { return m_ended; }

    //! The recorder records `name` ("coffee", "thanks" or "ten") from now on, in step with its
    //! time or as fast as the event loop runs; false when the fixtures could not be made.
    Q_INVOKABLE bool feed(SpeechInput* voice, const QString& name, bool realTime);
    //! The stored recognition language, by raw value.
    Q_INVOKABLE void setLanguage(const QString& raw);
    //! A recorder showing a dictation in a phase, for the previews: 1 requesting, 2 recording,
    //! 3 transcribing, 4 editing; with a failure text and the presented sheet.
    Q_INVOKABLE void pose(SpeechInput* voice, const QString& scope, int phase, const QString& text,
                          const QString& failure, bool presented);

    //! Speech-like levels into the recorder's level meter, for the previews.
    Q_INVOKABLE void fillWaveform(SpeechInput* voice);

signals:
    void filesEndedChanged();

private:
    QTemporaryDir m_folder;
    QString m_fixtures;
    QVariant m_language;
    int m_ended = 0;
};
