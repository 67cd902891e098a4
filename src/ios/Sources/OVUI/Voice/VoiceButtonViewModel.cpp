/*
 * Translates the microphone button's taps, menu and sheet into calls on the SpeechInput, and its
 * state back into what the view shows. The dictation's state lives in that object's draft, and its
 * signals are forwarded as `changed`, on which the derived properties are read again. The language
 * is read from the settings at each use instead of being held here. Wherever a dictation is
 * prepared, prepare() gets the stored language and the scope, so both must be in place first.
 */
#include "Voice/VoiceButtonViewModel.h"

#include "Style/TextStyle.h"

#include <QSettings>

using Phase = SpeechDraft::Phase;

namespace {

// QSettings cannot be copied; returning the temporary directly is what makes this compile.
QSettings userDefaults() {
    return QSettings(QStringLiteral("Orvanta"), QStringLiteral("OrvantaMobile"));
}

} // namespace

VoiceButtonViewModel::VoiceButtonViewModel(QObject* parent) : QObject(parent) {}

void VoiceButtonViewModel::setVoice(SpeechInput* voice) {
    if (m_voice == voice)
        return;
    m_watching.clear();
    m_voice = voice;
    if (m_voice) {
        for (const auto signal :
             {&SpeechInput::draftChanged, &SpeechInput::presentedChanged,
              &SpeechInput::recognizerChanged, &SpeechInput::showSettingsChanged})
            m_watching.add(connect(m_voice, signal, this, &VoiceButtonViewModel::changed));
    }
    // Both are needed: `voice` is announced by the first, everything derived from it by the
    // second.
    emit voiceChanged();
    emit changed();
}

void VoiceButtonViewModel::setScope(const QString& scope) {
    // The first scope set on an empty one abandons nothing.
    if (m_scope == scope)
        return;
    // Another room or thread is another button: the dictation of the old one is abandoned.
    if (!m_scope.isEmpty())
        disappear();
    m_scope = scope;
    emit voiceChanged();
}

void VoiceButtonViewModel::setTextSize(Environment::TextSize size) {
    if (m_textSize == size)
        return;
    m_textSize = size;
    emit changed();
}

void VoiceButtonViewModel::setScenePhase(Environment::ScenePhase scene) {
    // The first call only records the scene; later changes act on the dictation. The flag is set
    // before the comparison, so a first call with Active, the default, counts too.
    const bool known = std::exchange(m_sceneKnown, true);
    if (m_scene == scene)
        return;
    m_scene = scene;
    emit scenePhaseChanged();
    if (!known || !m_voice)
        return;
    if (scene == Environment::ScenePhase::Active) {
        // Back from elsewhere while the settings hint shows: the permissions may be given now.
        if (m_voice->presented() && m_voice->showSettings())
            m_voice->prepare(storedLanguage(), m_scope);
        return;
    }
    // In the background a send pressed while dictating is given up; the recording ends.
    SpeechDraft draft = m_voice->draft();
    // The draft is a copy here, so the change takes effect only through setDraft().
    draft.pendingSend.reset();
    m_voice->setDraft(draft);
    // While permissions are being asked for, the draft is reset instead of stopped. Every other
    // phase goes to stop(), `ready` included.
    if (draft.phase == Phase::requesting)
        m_voice->reset();
    else
        m_voice->stop(std::nullopt);
}

SpeechLanguage VoiceButtonViewModel::storedLanguage() {
    return SpeechLanguage::fromRawValue(userDefaults().value(QLatin1String(languageKey)).toString())
        .value_or(SpeechLanguage::chinese);
}

bool VoiceButtonViewModel::store(const QString& raw) {
    // Unknown text is refused before writing, so it cannot displace the stored choice.
    if (!SpeechLanguage::fromRawValue(raw))
        return false;
    userDefaults().setValue(QLatin1String(languageKey), raw);
    return true;
}

Phase VoiceButtonViewModel::phase() const {
    // Without a voice the phase reads as `ready`, which is why enabled() tests the voice as well.
    return m_voice ? m_voice->draft().phase : Phase::ready;
}

bool VoiceButtonViewModel::permitted() const {
    return m_voice &&
           m_voice->platform().authorizationStatus() == SpeechAuthorization::authorized &&
           m_voice->platform().recordPermission() == RecordPermission::granted;
}

bool VoiceButtonViewModel::enabled() const {
    return m_voice && phase() == Phase::ready;
}

QString VoiceButtonViewModel::accessibilityValue() const {
    return permitted() ? QStringLiteral("已授权") : QStringLiteral("未授权");
}

QStringList VoiceButtonViewModel::languageNames() {
    QStringList names;
    for (const SpeechLanguage language : SpeechLanguage::allCases())
        names.append(language.rawValue());
    return names;
}

int VoiceButtonViewModel::languageIndex() const {
    // storedLanguage() yields one of the listed cases, so the index is never -1: 0 for chinese, 1
    // for english, 2 for system.
    return int(SpeechLanguage::allCases().indexOf(storedLanguage()));
}

QList<LanguageChoice> VoiceButtonViewModel::menuLanguages() const {
    QList<LanguageChoice> rows;
    if (phase() != Phase::ready)
        return rows;
    const SpeechLanguage chosen = storedLanguage();
    for (const SpeechLanguage language : SpeechLanguage::allCases())
        rows.append({.raw = language.rawValue(), .checked = language == chosen});
    return rows;
}

double VoiceButtonViewModel::promptHeight() const {
    return scaledPointSize(promptBase, TextStyle::Caption, m_textSize);
}

double VoiceButtonViewModel::sheetHeight() const {
    // The order decides: large accessibility text takes the full sheet whatever else holds, and a
    // refusal keeps its short height even when a failure text is set. With the prompt at 192
    // points that height is 163.2.
    if (Environment::isAccessibility(m_textSize))
        return -1;
    if (m_voice && m_voice->showSettings())
        return 0.85 * promptHeight();
    if (phase() != Phase::ready || !failure().isEmpty())
        return 0;
    return promptHeight();
}

bool VoiceButtonViewModel::unsupported() const {
    // A refusal is found before any recogniser is made: it is no verdict on the language.
    return m_voice && !m_voice->hasRecognizer() && !m_voice->showSettings();
}

QString VoiceButtonViewModel::sheetContent() const {
    switch (phase()) {
    case Phase::requesting:
        return QStringLiteral("requesting");
    case Phase::ready:
        if (unsupported())
            return QStringLiteral("unsupported");
        // There is no settings page to open here, so a refusal shows the picker and start too.
        return QStringLiteral("start");
    default:
        return QStringLiteral("none");
    }
}

// Without a recogniser nothing can listen, on the device or away from it: the sheet offers only
// another language.
QString VoiceButtonViewModel::notice() const {
    if (unsupported())
        return QStringLiteral("当前语言不支持语音识别，请切换语言。");
    return m_voice && m_voice->onDevice()
               ? QStringLiteral("在设备上转写。首次录音需允许麦克风和语音识别。")
               : QStringLiteral("当前语言无法在本机转写，系统识别可能会将音频发送至 Apple。");
}

QString VoiceButtonViewModel::startLabel() const {
    if (unsupported())
        return {};
    // The same onDevice() answer picks the notice and this label, so the two agree.
    return m_voice && m_voice->onDevice() ? QStringLiteral("开始录音")
                                          : QStringLiteral("使用系统识别录音");
}

void VoiceButtonViewModel::tap() {
    if (!enabled())
        return;
    // prepare() runs before onDevice() and the draft's id are read, so that both answer for the
    // stored language and this scope. Recording starts at once only with permissions given and
    // recognition on the device; otherwise the sheet opens, whose notice says that audio may leave
    // it.
    m_voice->prepare(storedLanguage(), m_scope);
    if (permitted() && m_voice->onDevice()) {
        m_running.start(m_voice->start(true, m_voice->draft().id()));
        return;
    }
    m_voice->setPresented(true);
}

void VoiceButtonViewModel::chooseLanguage(const QString& raw) {
    // The phase is tested first, so during a dictation nothing is stored. No prepare() is needed
    // here, as the next tap() does it.
    if (phase() == Phase::ready && store(raw))
        emit changed();
}

void VoiceButtonViewModel::pickLanguage(const QString& raw) {
    // Picking the current language again ends here and does not prepare anew. Otherwise store()
    // has to come before prepare(), which is given the language read back from the settings.
    if (raw == storedLanguage().rawValue() || !store(raw))
        return;
    if (m_voice)
        m_voice->prepare(storedLanguage(), m_scope);
    emit changed();
}

void VoiceButtonViewModel::startFromSheet() {
    // Unlike tap(), this passes onDevice() on as it is, so recognition away from the device can
    // start from here.
    if (m_voice)
        m_running.start(m_voice->start(m_voice->onDevice(), m_voice->draft().id()));
}

void VoiceButtonViewModel::cancel() {
    if (m_voice)
        m_voice->reset();
}

void VoiceButtonViewModel::dismissSheet() {
    // A dismissal while permissions are asked for is ignored here too, even if the view lets it
    // through.
    if (m_voice && !sheetLocked())
        m_voice->setPresented(false);
}

void VoiceButtonViewModel::disappear() {
    cancel();
}
