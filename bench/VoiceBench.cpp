#include "Voice/AudioFileEngine.h"
#include "Voice/PocketSphinxRecognizer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Ten seconds of generated English speech, spoken by the voice tests' fixture script.
const std::optional<WaveAudio>& utterance() {
    static const std::optional<WaveAudio> made = []() -> std::optional<WaveAudio> {
        const QTemporaryDir folder;
        QProcess script;
        script.start(QStringLiteral(SPEECH_FIXTURES_SCRIPT), {folder.path()});
        if (!script.waitForFinished(60'000) || script.exitCode() != 0)
            return std::nullopt;
        return WaveAudio::read(QDir(folder.path()).filePath(QStringLiteral("ten.wav")));
    }();
    return made;
}

// The English backend's work per second of speech, as it runs live: buffers of 1024 frames, a
// partial hypothesis after each, the final one at the end. Below 1 s it keeps up with speaking.
void BM_RecogniseSecond(benchmark::State& state) {
    const std::optional<WaveAudio>& audio = utterance();
    PocketSphinxDecoder decoder(PocketSphinxDecoder::englishModel());
    if (!audio || !decoder.loaded()) {
        state.SkipWithError("no speech fixture or no model");
        return;
    }
    const double seconds = static_cast<double>(audio->samples.size()) / audio->sampleRate;
    for (auto _ : state) {
        decoder.begin();
        for (std::size_t at = 0; at < audio->samples.size(); at += 1024) {
            const auto begin = audio->samples.begin() + static_cast<std::ptrdiff_t>(at);
            const auto end =
                audio->samples.begin() +
                static_cast<std::ptrdiff_t>(std::min(audio->samples.size(), at + 1024));
            decoder.process({begin, end});
            benchmark::DoNotOptimize(decoder.hypothesis());
        }
        decoder.end();
        benchmark::DoNotOptimize(decoder.hypothesis());
    }
    // Seconds of work per second of audio.
    state.counters["per_audio_second"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecogniseSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
