/*
 * Turns 16-bit samples into text on a single worker thread and posts the results back to the
 * thread that asked. recognize() creates a Shared record and a task, then queues run(), which
 * loads a decoder, feeds it buffers from the request and passes hypotheses to deliver(). The
 * Shared record carries the cancel flag behind its mutex; it is checked before a result is posted
 * and again before the handler is called, so a cancelled task reports nothing more.
 */
#include "Voice/PocketSphinxRecognizer.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <mutex>

namespace {

// PocketSphinx reports to standard error unless told not to; nothing here is logged.
void silenceLog() {
    // The log target is set for the whole process, so once is enough however many decoders are
    // made.
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

QString modelFile(const QString& directory, const char* name) {
    return QDir(directory).filePath(QString::fromLatin1(name));
}

// Recognitions run one after another on a thread of their own, so that two decoders never work
// side by side; a cancelled one ends after its current buffer.
struct Workers : QThreadPool {
    Workers() { setMaxThreadCount(1); }
};

QThreadPool& workers() {
    static Workers pool;
    return pool;
}

//! What the worker shares with the task it runs for. Results are posted to `receiver` (on the
//! starting thread) and handed on there only while the task is not cancelled.
struct Shared {
    std::mutex lock;
    bool cancelled = false;
    QPointer<QObject> receiver;
    SpeechRecognizer::Handler handler;

    bool stopped() {
        const std::lock_guard guard(lock);
        return cancelled;
    }
};

void deliver(const std::shared_ptr<Shared>& shared, std::optional<SpeechRecognitionResult> result,
             bool error) {
    // Holding the lock while posting keeps the receiver alive: the task's destructor must take the
    // same lock in cancel() before it gives the receiver up.
    const std::lock_guard guard(shared->lock);
    if (shared->cancelled || !shared->receiver)
        return;
    QMetaObject::invokeMethod(
        shared->receiver.data(),
        [shared, result = std::move(result), error] {
            // A cancel may have come after the post.
            if (shared->stopped())
                return;
            // The lock is free again here, because the handler may cancel the task, and that takes
            // the same non-recursive mutex.
            const SpeechRecognizer::Handler handler = shared->handler;
            handler(result, error);
        },
        Qt::QueuedConnection);
}

class PocketSphinxTask : public SpeechRecognitionTask {
public:
    PocketSphinxTask(std::shared_ptr<SpeechAudioRequest> request, std::shared_ptr<Shared> shared)
        : m_request(std::move(request)), m_shared(std::move(shared)),
          m_receiver(std::make_unique<QObject>()) {
        m_shared->receiver = m_receiver.get();
    }
    // The task may be dropped from inside its own result; the receiver goes when that returns.
    ~PocketSphinxTask() override {
        cancel();
        m_receiver.release()->deleteLater();
    }

    void cancel() override {
        {
            // The flag is set before the request is cancelled, so that when run() leaves its loop
            // for that reason, stopped() is already true and no final result is sent.
            const std::lock_guard guard(m_shared->lock);
            m_shared->cancelled = true;
        }
        m_request->cancel();
    }

private:
    std::shared_ptr<SpeechAudioRequest> m_request;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QObject> m_receiver;
};

void run(const QString& model, const std::shared_ptr<SpeechAudioRequest>& request,
         const std::shared_ptr<Shared>& shared) {
    // Loading the model happens here on the worker, so the starting thread does not wait for it.
    PocketSphinxDecoder decoder(model);
    if (!decoder.loaded() || !decoder.begin())
        return deliver(shared, std::nullopt, true);
    QString last;
    while (std::optional<std::vector<qint16>> samples = request->take()) {
        if (!decoder.process(*samples))
            return deliver(shared, std::nullopt, true);
        if (!request->reportsPartialResults)
            continue;
        QString text = decoder.hypothesis();
        // Only changed text is posted: the hypotheses "", "hello", "hello", "hello world" give two
        // results, since the empty one equals the initial `last`.
        if (text != last) {
            last = text;
            deliver(shared, SpeechRecognitionResult{std::move(text), false}, false);
        }
    }
    if (shared->stopped())
        return;
    // The hypothesis is read after end() to get the final text. If end() fails, that text still
    // goes out as final, with the error flag set.
    const bool ended = decoder.end();
    deliver(shared, SpeechRecognitionResult{decoder.hypothesis(), true}, !ended);
}

} // namespace

QString PocketSphinxDecoder::englishModel() {
    return QDir(QStringLiteral(POCKETSPHINX_MODELDIR)).filePath(QStringLiteral("en-us"));
}

PocketSphinxDecoder::PocketSphinxDecoder(const QString& directory) {
    silenceLog();
    const QByteArray hmm = modelFile(directory, "en-us").toLocal8Bit();
    const QByteArray lm = modelFile(directory, "en-us.lm.bin").toLocal8Bit();
    const QByteArray dict = modelFile(directory, "cmudict-en-us.dict").toLocal8Bit();
    // The option list is variadic and must close with a null pointer; the byte arrays are named so
    // that their characters stay valid during the call.
    m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                           "-dict", dict.constData(), nullptr);
    if (m_config)
        m_decoder = ps_init(m_config);
}

// The decoder goes before the configuration it was built from; either may be null after a failed
// load.
PocketSphinxDecoder::~PocketSphinxDecoder() {
    if (m_decoder)
        ps_free(m_decoder);
    if (m_config)
        cmd_ln_free_r(m_config);
}

// Needs loaded() to be true, as do the other calls on the decoder; run() checks that first.
bool PocketSphinxDecoder::begin() {
    return ps_start_utt(m_decoder) >= 0;
}

bool PocketSphinxDecoder::process(const std::vector<qint16>& samples) {
    // The first FALSE lets the search run along with the audio, the second says that more of the
    // utterance may follow. Zero searched frames is still success; only a negative value is an
    // error.
    return ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, FALSE) >= 0;
}

QString PocketSphinxDecoder::hypothesis() const {
    const char* text = ps_get_hyp(m_decoder, nullptr);
    return text ? QString::fromUtf8(text) : QString();
}

bool PocketSphinxDecoder::end() {
    return ps_end_utt(m_decoder) >= 0;
}

PocketSphinxRecognizer::PocketSphinxRecognizer(QString model) : m_model(std::move(model)) {}

bool PocketSphinxRecognizer::available() const {
    // Nothing is loaded for this check; a model that is present but fails to load is reported by
    // run() as an error without a result.
    return QFileInfo(modelFile(m_model, "en-us")).isDir() &&
           QFileInfo::exists(modelFile(m_model, "en-us.lm.bin")) &&
           QFileInfo::exists(modelFile(m_model, "cmudict-en-us.dict"));
}

std::unique_ptr<SpeechRecognitionTask>
PocketSphinxRecognizer::recognize(std::shared_ptr<SpeechAudioRequest> request, Handler handler) {
    auto shared = std::make_shared<Shared>();
    shared->handler = std::move(handler);
    // The task comes before the worker starts, since its constructor sets the receiver without
    // which deliver() drops results.
    auto task = std::make_unique<PocketSphinxTask>(request, shared);
    workers().start([model = m_model, request, shared] { run(model, request, shared); });
    return task;
}
