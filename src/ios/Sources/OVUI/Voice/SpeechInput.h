#pragma once

#include "Voice/SignalGroup.h"
#include "Voice/SpeechDraft.h"
#include "Voice/SpeechPlatform.h"
#include "Voice/SpeechWaveform.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

//! The voice recorder of one chat screen: asks for the permissions, records, recognises live and
//! moves the screen's one dictation through its phases until a transcript waits to be taken or a
//! failure says why not. It never writes into the composer and never sends.
class SpeechInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each chat screen owns one")
    //! A `SpeechDraft::Phase`.
    Q_PROPERTY(int phase READ phase NOTIFY draftChanged)
    Q_PROPERTY(QString text READ text NOTIFY draftChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY draftChanged)
    Q_PROPERTY(SpeechWaveform* waveform READ waveform NOTIFY waveformChanged)
    //! Invalid while no audio is captured.
    Q_PROPERTY(QDateTime started READ started NOTIFY startedChanged)
    //! The recogniser recognises on the device (false without one).
    Q_PROPERTY(bool onDevice READ onDevice NOTIFY recognizerChanged)
    Q_PROPERTY(bool presented READ presented WRITE setPresented NOTIFY presentedChanged)
    Q_PROPERTY(bool showSettings READ showSettings NOTIFY showSettingsChanged)

public:
    explicit SpeechInput(QObject* parent = nullptr);
    //! With the platform of its own (tests, or a recording fed from a file).
    explicit SpeechInput(std::shared_ptr<SpeechPlatform> platform, QObject* parent = nullptr);
    ~SpeechInput() override;

    const SpeechDraft& draft() const { return m_draft; }
    //! Another Part's change of the draft (the pending send, the taken transcript).
    void setDraft(const SpeechDraft& draft);
    int phase() const { return static_cast<int>(m_draft.phase); }
    QString text() const { return m_draft.text; }
    QString failure() const { return m_draft.failure.value_or(QString()); }
    SpeechWaveform* waveform() const { return m_waveform; }
    QDateTime started() const { return m_started.value_or(QDateTime()); }
    bool onDevice() const;
    //! A recogniser exists for the prepared language.
    bool hasRecognizer() const { return m_recognizer != nullptr; }
    bool presented() const { return m_presented; }
    void setPresented(bool presented);
    bool showSettings() const { return m_showSettings; }
    SpeechPlatform& platform() const { return *m_platform; }
    void setPlatform(std::shared_ptr<SpeechPlatform> platform);

    //! A new dictation for the language and scope, with the refusals already known; only in
    //! `ready`.
    void prepare(SpeechLanguage language, const QString& scope);
    //! Asks for the permissions and records; does nothing unless the draft is still the one
    //! with `prompt`, in `ready`. After each wait a reset or a newer dictation wins.
    QCoro::Task<> start(bool localOnly, QUuid prompt);
    //! While recording: keeps the send request, ends the audio, awaits the final transcript.
    void stop(std::optional<SpeechDraft::SendRequest> send);
    Q_INVOKABLE void stopRecording() { stop(std::nullopt); }
    Q_INVOKABLE void interrupt();
    Q_INVOKABLE void timeout();
    //! Abandons everything: a fresh draft, no audio, no recognition, no recogniser, no sheet.
    Q_INVOKABLE void reset();

signals:
    void draftChanged();
    void waveformChanged();
    void startedChanged();
    void recognizerChanged();
    void presentedChanged();
    void showSettingsChanged();
    //! The audio session's notifications, as the platform reports them.
    void audioInterruption(const QVariant& type);
    void audioRouteChange(const QVariant& reason);

private:
    template <typename Change> void changeDraft(Change change) {
        SpeechDraft next = m_draft;
        change(next);
        setDraft(next);
    }
    void fail(const QString& failure);
    void denied(const QString& permission);
    void noMicrophone();
    bool beginAudio(bool localOnly);
    void recognize(std::shared_ptr<SpeechAudioRequest> request);
    void result(const QUuid& id, const std::optional<SpeechRecognitionResult>& result, bool error);
    void endAudio();
    void endTask();
    void setRecognizer(std::unique_ptr<SpeechRecognizer> recognizer);
    void setShowSettings(bool show);
    void setStarted(std::optional<QDateTime> started);
    void watchPlatform();
    //! The start of `id` may go on: the recorder lives and the draft is still that dictation.
    static bool current(const QPointer<SpeechInput>& self, const QUuid& id);

    std::shared_ptr<SpeechPlatform> m_platform;
    SignalGroup m_platformSignals;
    SpeechDraft m_draft;
    bool m_presented = false;
    std::optional<QDateTime> m_started;
    QPointer<SpeechWaveform> m_waveform;
    std::unique_ptr<SpeechAudioEngine> m_engine;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::unique_ptr<SpeechRecognitionTask> m_job;
    std::shared_ptr<SpeechAudioRequest> m_request;
    bool m_active = false;
    bool m_showSettings = false;
};
