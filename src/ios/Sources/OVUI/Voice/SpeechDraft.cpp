/*
 * Holds the rules by which a dictation changes phase and gives up its text. receive() stores
 * results until a final one makes the text editable, fail() and interrupt() keep whatever text has
 * arrived, and takeTranscript() hands it over and starts afresh.
 */
#include "Voice/SpeechDraft.h"

#include "Voice/ChineseScript.h"

SpeechDraft::SpeechDraft() : m_id(QUuid::createUuid()) {}

SpeechDraft::SpeechDraft(QString scope, SpeechLanguage language)
    : scope(std::move(scope)), language(language), m_id(QUuid::createUuid()) {}

std::optional<QString> SpeechDraft::accepted() const {
    if (phase != Phase::editing)
        return std::nullopt;
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> SpeechDraft::takeTranscript(const QString& asking,
                                                   const QString& composerText, bool usePartial) {
    if (asking != scope || (failure && !usePartial))
        return std::nullopt;
    const std::optional<QString> transcript = accepted();
    if (!transcript)
        return std::nullopt;
    // A space is added only where needed: "Hi" and "there" become "Hi there", while an empty
    // composer or one ending in whitespace gets none.
    const bool joined = composerText.isEmpty() || composerText.back().isSpace();
    QString result = composerText + (joined ? QString() : QStringLiteral(" ")) + *transcript;
    *this = SpeechDraft();
    return result;
}

void SpeechDraft::receive(const QUuid& result, const QString& received, bool final) {
    if (result != m_id || (phase != Phase::recording && phase != Phase::transcribing))
        return;
    const QString trimmed = received.trimmed();
    // An empty result does not erase earlier partial text; if it is final, it counts as a failure,
    // and fail() keeps that text for editing.
    if (trimmed.isEmpty()) {
        if (final)
            fail(text.isEmpty() ? QStringLiteral("未识别到文字，可以重试。")
                                : QStringLiteral("未收到完整转写，已保留部分文字。"));
        return;
    }
    text = trimmed;
    if (language.locale().language() == QLocale::Chinese) {
        const QString simplified = simplifiedChinese(trimmed);
        // An empty conversion falls back to the recognised text, so no words are lost.
        if (!simplified.isEmpty())
            text = simplified;
    }
    if (final)
        phase = Phase::editing;
}

void SpeechDraft::fail(const QString& reason) {
    pendingSend.reset();
    failure = reason;
    phase = text.isEmpty() ? Phase::ready : Phase::editing;
}

void SpeechDraft::interrupt() {
    if (phase != Phase::recording)
        return;
    fail(text.isEmpty() ? QStringLiteral("录音已中断，请重试。")
                        : QStringLiteral("录音已中断，已保留部分转写文字。"));
}
