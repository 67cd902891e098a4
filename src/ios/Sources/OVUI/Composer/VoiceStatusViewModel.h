#pragma once

#include "Voice/SignalGroup.h"
#include "Voice/SpeechInput.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

//! The dictation part of the composer: hands a finished transcript to the composer (with the
//! send pressed while dictating), shows a failure with the kept fragment, stops a recording after
//! 60 s, fails a transcription after 15 s, and cuts a recording short when its audio is cut off.
//! It shows nothing without a failure, yet acts all the same.
class ComposerViewModel;

class VoiceStatusViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SpeechInput* voice READ voice WRITE setVoice NOTIFY changed)
    Q_PROPERTY(QString scope READ scope WRITE setScope NOTIFY changed)
    //! The composer the transcript goes into; its apply operation sends with a send request.
    Q_PROPERTY(ComposerViewModel* composer READ composer WRITE setComposer NOTIFY changed)
    //! The composer's text the transcript is joined to.
    Q_PROPERTY(QString original MEMBER m_original NOTIFY changed)
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    //! The recording bar shows: this scope's dictation records or awaits its transcript.
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(bool fragmentTakeable READ fragmentTakeable NOTIFY changed)
    Q_PROPERTY(QString dismissText READ dismissText NOTIFY changed)
    Q_PROPERTY(QString dismissAccessibleName READ dismissAccessibleName NOTIFY changed)
    Q_PROPERTY(QString fragment READ fragment NOTIFY changed)

public:
    using Apply =
        std::function<void(const QString&, const std::optional<SpeechDraft::SendRequest>&)>;

    static constexpr int recordingLimit = 60'000;
    static constexpr int transcriptionLimit = 15'000;

    explicit VoiceStatusViewModel(QObject* parent = nullptr);

    SpeechInput* voice() const { return m_voice; }
    void setVoice(SpeechInput* voice);
    QString scope() const { return m_scope; }
    void setScope(const QString& scope);
    ComposerViewModel* composer() const;
    void setComposer(ComposerViewModel* composer);
    //! The apply operation: the new composer text and the send request with it.
    void setApply(Apply apply) { m_apply = std::move(apply); }

    bool visible() const;
    bool recording() const;
    QString failure() const;
    bool fragmentTakeable() const;
    QString dismissText() const;
    QString dismissAccessibleName() const;
    QString fragment() const;
    //! The running limit: 60 s while recording, 15 s while transcribing, else stopped.
    const QTimer& limit() const { return m_limit; }
    //! Other lengths for the two limits, from the next phase on: an end-to-end test on a loaded
    //! machine waits for the recogniser's state, not for it to beat the clock.
    void setLimits(int recordingMs, int transcriptionMs);
    //! The limit of the phase it was armed for ran out.
    void limitReached();

    Q_INVOKABLE void takeFragment();
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    void draftChanged();
    void armLimit();
    void append(bool usePartial);
    void interruption(const QVariant& type);
    void routeChange(const QVariant& reason);
    bool ready() const;

    QPointer<SpeechInput> m_voice;
    QPointer<ComposerViewModel> m_composer;
    QString m_scope;
    QString m_original;
    Apply m_apply;
    SpeechDraft::Phase m_phase = SpeechDraft::Phase::ready;
    QTimer m_limit;
    int m_recordingLimit = recordingLimit;
    int m_transcriptionLimit = transcriptionLimit;
    SignalGroup m_watching;
};
