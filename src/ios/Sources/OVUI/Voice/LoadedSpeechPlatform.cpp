/*
 * Forwards each platform call to an implementation obtained through a factory lookup, which
 * happens once, on the first call that needs it. Every method goes through loaded() before it
 * touches the held platform, and a null there selects the method's fallback answer. The fallbacks
 * let a caller pass the permission checks but give it no session, engine or usable recogniser.
 */
#include "Voice/LoadedSpeechPlatform.h"

#include "Style/MediaLibrary.h"

namespace {

//! What stands for a recogniser the library would have made.
class UnavailableRecognizer : public SpeechRecognizer {
public:
    // Both queries answer false and recognize() returns no task, so its handler is never called.
    bool available() const override { return false; }
    bool supportsOnDeviceRecognition() const override { return false; }
    std::unique_ptr<SpeechRecognitionTask> recognize(std::shared_ptr<SpeechAudioRequest>,
                                                     Handler) override {
        return nullptr;
    }
};

} // namespace

// A null lookup selects the media library's own; passing another function replaces where the
// factory comes from.
LoadedSpeechPlatform::LoadedSpeechPlatform(FactoryLookup lookup, QObject* parent)
    : SpeechPlatform(parent), m_lookup(lookup ? lookup : &MediaLibrary::factory) {}

LoadedSpeechPlatform::~LoadedSpeechPlatform() = default;

SpeechPlatform* LoadedSpeechPlatform::loaded() {
    if (!m_tried) {
        // Set before the lookup, so a failed one is remembered and later calls go straight to
        // their fallbacks.
        m_tried = true;
        if (const auto factory =
                reinterpret_cast<SpeechPlatformFactory>(m_lookup("orvantaSpeechPlatform"))) {
            m_loaded.reset(factory());
            // Signal joined to signal: listeners connect to this object and need not know when, or
            // whether, the inner platform appears.
            connect(m_loaded.get(), &SpeechPlatform::interruption, this,
                    &SpeechPlatform::interruption);
            connect(m_loaded.get(), &SpeechPlatform::routeChange, this,
                    &SpeechPlatform::routeChange);
        }
    }
    return m_loaded.get();
}

SpeechAuthorization LoadedSpeechPlatform::authorizationStatus() {
    return loaded() ? m_loaded->authorizationStatus() : SpeechAuthorization::authorized;
}

QCoro::Task<SpeechAuthorization> LoadedSpeechPlatform::requestAuthorization() {
    if (!loaded())
        co_return SpeechAuthorization::authorized;
    co_return co_await m_loaded->requestAuthorization();
}

RecordPermission LoadedSpeechPlatform::recordPermission() {
    return loaded() ? m_loaded->recordPermission() : RecordPermission::granted;
}

QCoro::Task<bool> LoadedSpeechPlatform::requestRecordPermission() {
    if (!loaded())
        co_return true;
    co_return co_await m_loaded->requestRecordPermission();
}

bool LoadedSpeechPlatform::hasAudioInput() {
    // True without a platform, unlike activateSession(), where the missing platform means failure.
    return !loaded() || m_loaded->hasAudioInput();
}

std::unique_ptr<SpeechRecognizer> LoadedSpeechPlatform::recognizer(const QLocale& locale) {
    if (!loaded())
        return std::make_unique<UnavailableRecognizer>();
    return m_loaded->recognizer(locale);
}

bool LoadedSpeechPlatform::activateSession() {
    return loaded() && m_loaded->activateSession();
}

void LoadedSpeechPlatform::deactivateSession() {
    // This too performs the lookup if no other call came before it.
    if (loaded())
        m_loaded->deactivateSession();
}

std::unique_ptr<SpeechAudioEngine> LoadedSpeechPlatform::audioEngine() {
    return loaded() ? m_loaded->audioEngine() : nullptr;
}
