/*
 * Maps the dictation languages to their menu texts and locales, and a text back to its language.
 * The text is also the stored form, so changing one makes values saved earlier unknown.
 */
#include "Voice/SpeechLanguage.h"

std::optional<SpeechLanguage> SpeechLanguage::fromRawValue(const QString& text) {
    // The comparison is exact and case-sensitive: "english" finds nothing.
    for (const SpeechLanguage language : allCases()) {
        if (language.rawValue() == text)
            return language;
    }
    return std::nullopt;
}

QList<SpeechLanguage> SpeechLanguage::allCases() {
    return {chinese, english, system};
}

QString SpeechLanguage::rawValue() const {
    switch (m_value) {
    case chinese:
        return QStringLiteral("中文");
    case english:
        return QStringLiteral("English");
    case system:
        break;
    }
    return QStringLiteral("系统语言");
}

QLocale SpeechLanguage::locale() const {
    switch (m_value) {
    case chinese:
        return QLocale(QStringLiteral("zh_CN"));
    case english:
        return QLocale(QStringLiteral("en_US"));
    case system:
        break;
    }
    return QLocale();
}
