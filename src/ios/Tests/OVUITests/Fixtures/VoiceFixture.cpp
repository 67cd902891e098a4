/*
 * Feeds recorders from generated speech files and poses them in fixed dictation states. The stored
 * language is read at construction and written back at destruction, so setLanguage may change the
 * shared settings in between. The speech files are made on the first feed and reused by later
 * ones.
 */
#include "VoiceFixture.h"

#include "Voice/SpeechFixtures.h"
#include "Voice/SystemSpeechPlatform.h"
#include "Voice/VoiceButtonViewModel.h"

#include <QDir>
#include <QSettings>

namespace {

QSettings userDefaults() {
    return QSettings(QStringLiteral("Orvanta"), QStringLiteral("OrvantaMobile"));
}

} // namespace

VoiceFixture::VoiceFixture(QObject* parent)
    : QObject(parent),
      m_language(userDefaults().value(QLatin1String(VoiceButtonViewModel::languageKey))) {}

VoiceFixture::~VoiceFixture() {
    // An invalid value means the key was absent at construction, so it is removed again instead of
    // being stored.
    if (m_language.isValid())
        userDefaults().setValue(QLatin1String(VoiceButtonViewModel::languageKey), m_language);
    else
        userDefaults().remove(QLatin1String(VoiceButtonViewModel::languageKey));
}

bool VoiceFixture::feed(SpeechInput* voice, const QString& name, bool realTime) {
    // A failed attempt leaves the path empty, so the next call tries again.
    if (m_fixtures.isEmpty())
        m_fixtures = makeSpeechFixtures(m_folder);
    if (m_fixtures.isEmpty() || !voice)
        return false;
    auto platform = std::make_shared<SystemSpeechPlatform>();
    platform->useAudioFile(QDir(m_fixtures).filePath(name + QStringLiteral(".wav")), realTime);
    // Connected before the hand-over below, because the move empties the local pointer.
    connect(platform.get(), &SystemSpeechPlatform::audioFileEnded, this, [this] {
        ++m_ended;
        emit filesEndedChanged();
    });
    voice->setPlatform(std::move(platform));
    return true;
}

void VoiceFixture::setLanguage(const QString& raw) {
    userDefaults().setValue(QLatin1String(VoiceButtonViewModel::languageKey), raw);
}

void VoiceFixture::pose(SpeechInput* voice, const QString& scope, int phase, const QString& text,
                        const QString& failure, bool presented) {
    SpeechDraft draft(scope, SpeechLanguage::chinese);
    draft.phase = SpeechDraft::Phase(phase);
    draft.text = text;
    if (!failure.isEmpty())
        draft.failure = failure;
    voice->setDraft(draft);
    voice->setPresented(presented);
}

void VoiceFixture::fillWaveform(SpeechInput* voice) {
    // Multiplying by 7 modulo 11 scatters the levels between 0.004 and 0.024: bars 0, 1 and 2 get
    // 0.004, 0.018 and 0.010.
    for (int bar = 0; bar < SpeechWaveform::count; ++bar)
        voice->waveform()->receive(0.004F + 0.02F * static_cast<float>((bar * 7) % 11) / 10.0F,
                                   SpeechWaveform::barSeconds);
}
