/*
 * Runs one dictation at a time: prepare() picks the recogniser, start() waits for the permissions,
 * beginAudio() sets up engine and tap, recognize() starts the job, and result() feeds text into
 * the draft until a final result or an error. Audio flows from the tap into a request shared with
 * the recogniser, and as a level into the waveform. The draft's id and phase decide whether a call
 * or a late callback still counts. endAudio() and endTask() release the two halves separately,
 * because a stopped recording still awaits its transcript.
 */
#include "Voice/SpeechInput.h"

#include "Voice/LoadedSpeechPlatform.h"

using Phase = SpeechDraft::Phase;

SpeechInput::SpeechInput(QObject* parent)
    : SpeechInput(std::make_shared<LoadedSpeechPlatform>(), parent) {}

SpeechInput::SpeechInput(std::shared_ptr<SpeechPlatform> platform, QObject* parent)
    : QObject(parent), m_platform(std::move(platform)), m_waveform(new SpeechWaveform(this)) {
    watchPlatform();
}

// Releasing the recorder releases the audio and the recognition with it.
SpeechInput::~SpeechInput() {
    if (m_job)
        m_job->cancel();
    if (m_engine)
        m_engine->stop();
    if (m_active)
        m_platform->deactivateSession();
}

void SpeechInput::setDraft(const SpeechDraft& draft) {
    // The id takes part in the comparison, so a fresh draft always counts as a change, even when
    // its other fields are the same.
    if (m_draft == draft)
        return;
    m_draft = draft;
    emit draftChanged();
}

bool SpeechInput::onDevice() const {
    return m_recognizer && m_recognizer->supportsOnDeviceRecognition();
}

void SpeechInput::setPresented(bool presented) {
    if (m_presented == presented)
        return;
    m_presented = presented;
    emit presentedChanged();
}

void SpeechInput::setPlatform(std::shared_ptr<SpeechPlatform> platform) {
    // This must come before the swap: endAudio() has to deactivate the session on the platform
    // that activated it.
    reset();
    m_platform = std::move(platform);
    watchPlatform();
}

void SpeechInput::watchPlatform() {
    m_platformSignals.clear();
    m_platformSignals.add(connect(m_platform.get(), &SpeechPlatform::interruption, this,
                                  &SpeechInput::audioInterruption));
    m_platformSignals.add(connect(m_platform.get(), &SpeechPlatform::routeChange, this,
                                  &SpeechInput::audioRouteChange));
}

void SpeechInput::prepare(SpeechLanguage language, const QString& scope) {
    if (m_draft.phase != Phase::ready)
        return;
    setDraft(SpeechDraft(scope, language));
    // The old recogniser goes first, so that a refusal below does not leave one for the previous
    // language.
    setRecognizer(nullptr);
    setShowSettings(false);
    if (m_platform->recordPermission() == RecordPermission::denied)
        return denied(QStringLiteral("使用麦克风"));
    if (m_platform->authorizationStatus() == SpeechAuthorization::denied)
        return denied(QStringLiteral("语音识别"));
    setRecognizer(m_platform->recognizer(language.locale()));
    if (!m_platform->hasAudioInput())
        noMicrophone();
}

bool SpeechInput::current(const QPointer<SpeechInput>& self, const QUuid& id) {
    return self && self->m_draft.id() == id;
}

QCoro::Task<> SpeechInput::start(bool localOnly, QUuid prompt) {
    if (m_draft.phase != Phase::ready || m_draft.id() != prompt)
        co_return;
    // The fresh draft clears the last failure and has a new id, so a second call with the same
    // `prompt` does nothing.
    setDraft(SpeechDraft(m_draft.scope, m_draft.language));
    const QUuid id = m_draft.id();
    if (!m_recognizer) {
        fail(QStringLiteral("当前语言不支持语音识别，请切换语言。"));
        co_return;
    }
    if (!m_platform->hasAudioInput()) {
        noMicrophone();
        co_return;
    }
    changeDraft([](SpeechDraft& draft) { draft.phase = Phase::requesting; });
    const QPointer<SpeechInput> self(this);
    // The platform outlives a recorder released during the waits.
    const std::shared_ptr<SpeechPlatform> platform = m_platform;
    const SpeechAuthorization authorization = co_await platform->requestAuthorization();
    // The recorder may be gone after a wait, so no member may be touched before this check; it
    // tests `self` before reading the draft.
    if (!current(self, id))
        co_return;
    if (authorization == SpeechAuthorization::restricted) {
        fail(QStringLiteral("此设备已限制语音识别，可继续输入文字。"));
        co_return;
    }
    if (authorization != SpeechAuthorization::authorized) {
        denied(QStringLiteral("语音识别"));
        co_return;
    }
    const bool granted = co_await platform->requestRecordPermission();
    if (!current(self, id))
        co_return;
    if (!granted) {
        denied(QStringLiteral("使用麦克风"));
        co_return;
    }
    // The recogniser is still the one checked above: prepare() and reset(), which replace it, also
    // replace the draft, and current() would have noticed that.
    if (!m_recognizer->available()) {
        fail(QStringLiteral("语音识别暂不可用，请重试或输入文字。"));
        co_return;
    }
    if (localOnly && !m_recognizer->supportsOnDeviceRecognition()) {
        fail(QStringLiteral("本地转写暂不可用，未开始录音。"));
        co_return;
    }
    // A failure may leave the session active or the engine stored; endAudio() undoes whatever was
    // reached.
    if (!beginAudio(localOnly)) {
        fail(QStringLiteral("无法开始录音，请检查麦克风。"));
        endAudio();
        endTask();
    }
}

bool SpeechInput::beginAudio(bool localOnly) {
    if (!m_platform->activateSession())
        return false;
    // Set at once, so that the session is also deactivated when a later step fails.
    m_active = true;
    std::unique_ptr<SpeechAudioEngine> engine = m_platform->audioEngine();
    const SpeechAudioFormat format = engine->inputFormat();
    if (format.sampleRate <= 0 || format.channels == 0)
        return false;
    auto request = std::make_shared<SpeechAudioRequest>();
    // Audio leaves the device only when the recogniser cannot keep it and that was allowed.
    request->requiresOnDeviceRecognition = localOnly || m_recognizer->supportsOnDeviceRecognition();
    request->reportsPartialResults = true;
    if (m_waveform)
        m_waveform->deleteLater();
    // Each recording gets a meter of its own, so levels still queued from an earlier tap cannot
    // show up in this one.
    m_waveform = new SpeechWaveform(this);
    emit waveformChanged();
    // The tap holds the request and this recording's meter, never the recorder.
    engine->installTap(1024, [request,
                              wave = QPointer(m_waveform)](const SpeechAudioBuffer& buffer) {
        request->append(buffer);
        const float level = speechLevel(buffer.samples);
        // The length of the buffer: 1024 samples at 16000 Hz are 0.064 seconds. A rate of zero
        // gives no duration instead of a division by zero.
        const double seconds = buffer.sampleRate > 0
                                   ? static_cast<double>(buffer.samples.size()) / buffer.sampleRate
                                   : 0;
        // Queued, so the meter changes on its own thread, whichever thread the engine calls the
        // tap on.
        QMetaObject::invokeMethod(
            wave,
            [wave, level, seconds] {
                if (wave)
                    wave->receive(level, seconds);
            },
            Qt::QueuedConnection);
    });
    // Stored before starting, so that endAudio() can stop the engine and remove its tap if start()
    // fails.
    m_engine = std::move(engine);
    if (!m_engine->start())
        return false;
    // Recognition begins only once the engine runs, so a failed start leaves no job behind.
    recognize(std::move(request));
    return true;
}

void SpeechInput::recognize(std::shared_ptr<SpeechAudioRequest> request) {
    m_request = request;
    const QUuid id = m_draft.id();
    setStarted(QDateTime::currentDateTime());
    setPresented(false);
    // The phase changes before the job exists, because result() ignores whatever arrives outside
    // recording and transcribing.
    changeDraft([](SpeechDraft& draft) { draft.phase = Phase::recording; });
    m_job = m_recognizer->recognize(
        std::move(request),
        [self = QPointer(this), id](std::optional<SpeechRecognitionResult> result, bool error) {
            if (self)
                self->result(id, result, error);
        });
}

void SpeechInput::result(const QUuid& id, const std::optional<SpeechRecognitionResult>& result,
                         bool error) {
    if (m_draft.id() != id ||
        (m_draft.phase != Phase::recording && m_draft.phase != Phase::transcribing))
        return;
    const QString text = result ? result->text : QString();
    const bool final = result && result->final;
    changeDraft([&](SpeechDraft& draft) { draft.receive(id, text, final); });
    // A final result that comes with an error keeps its text and gets no failure here. An error
    // without one fails the draft, which keeps any partial text for editing.
    if (error && !final)
        fail(QStringLiteral("转写中断，请检查识别结果或重试。"));
    if (error || final) {
        endAudio();
        endTask();
    }
}

void SpeechInput::stop(std::optional<SpeechDraft::SendRequest> send) {
    if (m_draft.phase != Phase::recording)
        return;
    // The send request and the new phase go in as one change, so listeners of draftChanged() see
    // both together.
    changeDraft([&](SpeechDraft& draft) {
        draft.pendingSend = std::move(send);
        draft.phase = Phase::transcribing;
    });
    // Only the audio ends; the job stays, since the final transcript still has to arrive through
    // result().
    endAudio();
}

void SpeechInput::interrupt() {
    if (m_draft.phase != Phase::recording)
        return;
    changeDraft([](SpeechDraft& draft) { draft.interrupt(); });
    endAudio();
    endTask();
}

void SpeechInput::timeout() {
    // Once a final result or a failure has moved the phase on, a late timeout has no effect.
    if (m_draft.phase != Phase::transcribing)
        return;
    fail(QStringLiteral("转写超时，请检查识别结果或重试。"));
    endAudio();
    endTask();
}

void SpeechInput::reset() {
    // Replacing the draft first gives it a new id, so a start() still waiting or a result under
    // way no longer matches.
    setDraft(SpeechDraft());
    endAudio();
    endTask();
    setRecognizer(nullptr);
    setShowSettings(false);
    setPresented(false);
}

void SpeechInput::fail(const QString& failure) {
    changeDraft([&](SpeechDraft& draft) { draft.fail(failure); });
}

void SpeechInput::denied(const QString& permission) {
    // Set before failing, so that listeners of draftChanged() already find showSettings true.
    setShowSettings(true);
    fail(QStringLiteral("请在系统设置中允许") + permission + QStringLiteral("。"));
}

void SpeechInput::noMicrophone() {
    fail(QStringLiteral("未找到麦克风，请连接麦克风后再试。"));
}

// Can be called in any state, as each part is released only if present. The engine stops and loses
// its tap before the request is told that the audio ended, so that no buffer is appended after the
// end.
void SpeechInput::endAudio() {
    if (m_engine) {
        m_engine->stop();
        m_engine->removeTap();
        m_engine.reset();
    }
    if (m_request) {
        m_request->endAudio();
        m_request.reset();
    }
    if (m_active) {
        m_platform->deactivateSession();
        m_active = false;
    }
    setStarted(std::nullopt);
}

void SpeechInput::endTask() {
    if (!m_job)
        return;
    // Cancelled before it is released; result() reaches this from inside the job's own handler, so
    // a task must bear being destroyed there.
    m_job->cancel();
    m_job.reset();
}

void SpeechInput::setRecognizer(std::unique_ptr<SpeechRecognizer> recognizer) {
    const bool before = onDevice();
    const bool had = hasRecognizer();
    m_recognizer = std::move(recognizer);
    // Only these two properties are compared: swapping one recogniser for another with the same
    // on-device support emits nothing.
    if (before != onDevice() || had != hasRecognizer())
        emit recognizerChanged();
}

void SpeechInput::setShowSettings(bool show) {
    if (m_showSettings == show)
        return;
    m_showSettings = show;
    emit showSettingsChanged();
}

void SpeechInput::setStarted(std::optional<QDateTime> started) {
    if (m_started == started)
        return;
    m_started = std::move(started);
    emit startedChanged();
}
