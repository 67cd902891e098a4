#pragma once

#include "Store/Draft.h"
#include "Voice/SpeechLanguage.h"

#include <QString>
#include <QUuid>

#include <optional>

//! One dictation into a composer: where it stands, the latest transcript and the last failure.
//! Holds no audio; the recorder drives it, the transcript bar takes its text. Beginning or ending
//! a dictation replaces the whole value, so a new dictation always has a new id.
class SpeechDraft {
public:
    enum class Phase { ready, requesting, recording, transcribing, editing };

    //! A send the person asked for while the transcript was still being produced.
    struct SendRequest {
        SendRoute route;
        std::optional<QString> transaction;
        bool operator==(const SendRequest&) const = default;
    };

    SpeechDraft();
    //! A fresh dictation for a scope and language.
    SpeechDraft(QString scope, SpeechLanguage language);

    std::optional<SendRequest> pendingSend;
    //! Room id, "|", thread root id (empty outside a thread).
    QString scope;
    SpeechLanguage language = SpeechLanguage::chinese;
    Phase phase = Phase::ready;
    //! Already trimmed.
    QString text;
    std::optional<QString> failure;

    const QUuid& id() const { return m_id; }

    //! The trimmed text while a transcript waits to be taken; none otherwise.
    std::optional<QString> accepted() const;
    //! The composer text with the transcript joined on, emptying the draft; none (and the draft
    //! unchanged) for another scope, a standing failure without `usePartial`, or nothing to take.
    //! Read `pendingSend` first: a take empties it.
    std::optional<QString> takeTranscript(const QString& scope, const QString& composerText,
                                          bool usePartial);
    //! A recogniser result: the whole transcription so far. Results of another dictation, or
    //! arriving outside recording and transcribing, change nothing.
    void receive(const QUuid& id, const QString& text, bool final);
    //! Drops the pending send; the phase becomes editing with text, else ready.
    void fail(const QString& failure);
    //! The audio was cut off while recording.
    void interrupt();

    bool operator==(const SpeechDraft&) const = default;

private:
    QUuid m_id;
};
