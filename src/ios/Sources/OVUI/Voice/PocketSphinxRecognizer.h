#pragma once

#include "Voice/SpeechPlatform.h"

#include <QString>

#include <memory>

struct ps_decoder_s;
struct cmd_ln_s;

//! One loaded PocketSphinx decoder over an acoustic model, language model and dictionary.
//! Not thread-safe: one thread uses it at a time.
class PocketSphinxDecoder {
public:
    //! The US English model that Debian ships.
    static QString englishModel();

    explicit PocketSphinxDecoder(const QString& modelDirectory);
    ~PocketSphinxDecoder();
    PocketSphinxDecoder(const PocketSphinxDecoder&) = delete;
    PocketSphinxDecoder& operator=(const PocketSphinxDecoder&) = delete;

    bool loaded() const { return m_decoder != nullptr; }
    bool begin();
    bool process(const std::vector<qint16>& samples);
    //! The best hypothesis so far; after `end` the final one.
    QString hypothesis() const;
    bool end();

private:
    cmd_ln_s* m_config = nullptr;
    ps_decoder_s* m_decoder = nullptr;
};

//! The English recogniser on this device: live partial results from a decoder on a worker
//! thread, the final one once the audio ended.
class PocketSphinxRecognizer : public SpeechRecognizer {
public:
    explicit PocketSphinxRecognizer(QString modelDirectory = PocketSphinxDecoder::englishModel());

    //! The model's files are in place.
    bool available() const override;
    bool supportsOnDeviceRecognition() const override { return true; }
    std::unique_ptr<SpeechRecognitionTask> recognize(std::shared_ptr<SpeechAudioRequest> request,
                                                     Handler handler) override;

private:
    QString m_model;
};
