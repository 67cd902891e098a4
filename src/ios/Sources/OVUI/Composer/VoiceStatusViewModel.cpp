/*
 * Follows one speech input's draft and turns its phase changes into timer starts and a transcript
 * handed to the composer. `m_phase` remembers the last phase handled, so draft changes within a
 * phase neither restart the timer nor deliver the text twice. A finished transcript goes out by
 * itself, while one with a failure waits until the person takes the fragment or dismisses it. The
 * getters for the failure and its fragment answer only for a draft of this view's own scope.
 */
#include "Composer/VoiceStatusViewModel.h"

#include "Chat/ChatViewModel.h"
#include "Composer/ComposerViewModel.h"

using Phase = SpeechDraft::Phase;

namespace {

//! The notification's value read as an unsigned integer; none for a missing key or another type.
std::optional<qulonglong> unsignedValue(const QVariant& value) {
    // A signed integer also gives none, and none compares unequal to the numbers the callers test
    // for.
    const int type = value.typeId();
    if (type != QMetaType::UInt && type != QMetaType::ULongLong)
        return std::nullopt;
    return value.toULongLong();
}

} // namespace

VoiceStatusViewModel::VoiceStatusViewModel(QObject* parent) : QObject(parent) {
    m_limit.setSingleShot(true);
    m_limit.setTimerType(Qt::PreciseTimer);
    connect(&m_limit, &QTimer::timeout, this, &VoiceStatusViewModel::limitReached);
}

void VoiceStatusViewModel::setVoice(SpeechInput* voice) {
    if (m_voice == voice)
        return;
    // The old input's connections go first, so it can no longer drive this object once another is
    // set.
    m_watching.clear();
    m_voice = voice;
    if (m_voice) {
        m_watching.add(connect(m_voice, &SpeechInput::draftChanged, this,
                               &VoiceStatusViewModel::draftChanged));
        m_watching.add(
            connect(m_voice, &SpeechInput::presentedChanged, this, &VoiceStatusViewModel::changed));
        m_watching.add(connect(m_voice, &SpeechInput::audioInterruption, this,
                               &VoiceStatusViewModel::interruption));
        m_watching.add(connect(m_voice, &SpeechInput::audioRouteChange, this,
                               &VoiceStatusViewModel::routeChange));
    }
    // The phase handler reacts to changes only, not to the phase found at the start.
    m_phase = m_voice ? m_voice->draft().phase : Phase::ready;
    // Arming reads `m_phase`, so the phase must be stored before. An input attached in the middle
    // of a recording gets a full limit counted from now.
    armLimit();
    emit changed();
}

ComposerViewModel* VoiceStatusViewModel::composer() const {
    return m_composer;
}

void VoiceStatusViewModel::setComposer(ComposerViewModel* composer) {
    if (m_composer == composer)
        return;
    m_composer = composer;
    // The function keeps its own guarded pointer, so a transcript that arrives after the composer
    // is gone is dropped. It replaces whatever `setApply` installed before.
    m_apply = [composer = QPointer(composer)](const QString& text, const auto& send) {
        if (composer)
            composer->applyDictation(text, send);
    };
    emit changed();
}

void VoiceStatusViewModel::setScope(const QString& scope) {
    if (m_scope == scope)
        return;
    m_scope = scope;
    // Arming starts the running phase's limit over, so a recording that is 20 s old when the scope
    // changes gets the full 60 s again.
    armLimit();
    emit changed();
}

bool VoiceStatusViewModel::ready() const {
    return m_voice && m_voice->draft().scope == m_scope;
}

bool VoiceStatusViewModel::visible() const {
    return ready() && !m_voice->presented() && m_voice->draft().failure;
}

bool VoiceStatusViewModel::recording() const {
    return ready() && (m_voice->draft().phase == Phase::recording ||
                       m_voice->draft().phase == Phase::transcribing);
}

QString VoiceStatusViewModel::failure() const {
    // `visible()` includes the test for a failure, which makes the dereference valid.
    return visible() ? *m_voice->draft().failure : QString();
}

bool VoiceStatusViewModel::fragmentTakeable() const {
    return visible() && m_voice->draft().accepted();
}

QString VoiceStatusViewModel::dismissText() const {
    return m_voice && m_voice->draft().phase != Phase::ready ? QStringLiteral("取消")
                                                             : QStringLiteral("关闭");
}

QString VoiceStatusViewModel::dismissAccessibleName() const {
    return m_voice && m_voice->draft().phase != Phase::ready ? QStringLiteral("取消语音输入")
                                                             : QStringLiteral("关闭语音提示");
}

QString VoiceStatusViewModel::fragment() const {
    return visible() ? m_voice->draft().text : QString();
}

void VoiceStatusViewModel::draftChanged() {
    const Phase phase = m_voice->draft().phase;
    // The draft also changes within a phase. Arming the timer on each of those changes would keep
    // pushing the limit back.
    if (phase != m_phase) {
        // Stored before `append`, which writes the draft back: a change signal raised by that
        // write then finds the phase already handled.
        m_phase = phase;
        armLimit();
        if (phase == Phase::editing && !m_voice->draft().failure)
            append(false);
    }
    emit changed();
}

void VoiceStatusViewModel::armLimit() {
    // Stopping first also covers the phases without a limit, where no new start follows.
    m_limit.stop();
    if (!m_voice)
        return;
    if (m_phase == Phase::recording)
        m_limit.start(m_recordingLimit);
    else if (m_phase == Phase::transcribing)
        m_limit.start(m_transcriptionLimit);
}

// A timer already running keeps its length, since the new values are read only when it is armed.
void VoiceStatusViewModel::setLimits(int recordingMs, int transcriptionMs) {
    m_recordingLimit = recordingMs;
    m_transcriptionLimit = transcriptionMs;
}

void VoiceStatusViewModel::limitReached() {
    if (!m_voice)
        return;
    // A recording that reaches its limit is stopped without a send request, while a transcription
    // is reported as timed out.
    if (m_phase == Phase::recording)
        m_voice->stop(std::nullopt);
    else if (m_phase == Phase::transcribing)
        m_voice->timeout();
}

void VoiceStatusViewModel::append(bool usePartial) {
    // Works on a copy, so when no transcript can be taken the input's draft stays as it was.
    SpeechDraft draft = m_voice->draft();
    // Read before the transcript is taken, so the request is the one the draft held on entry.
    const std::optional<SpeechDraft::SendRequest> send = draft.pendingSend;
    const std::optional<QString> text = draft.takeTranscript(m_scope, m_original, usePartial);
    if (!text)
        return;
    // Written back before the text is applied, so code that runs during the apply finds the
    // transcript already taken.
    m_voice->setDraft(draft);
    if (m_apply)
        m_apply(*text, send);
}

void VoiceStatusViewModel::takeFragment() {
    if (m_voice)
        append(true);
}

void VoiceStatusViewModel::dismiss() {
    if (m_voice)
        m_voice->reset();
}

void VoiceStatusViewModel::interruption(const QVariant& type) {
    if (unsignedValue(type) == 1U)
        m_voice->interrupt();
}

void VoiceStatusViewModel::routeChange(const QVariant& reason) {
    if (unsignedValue(reason) == 2U)
        m_voice->interrupt();
}
