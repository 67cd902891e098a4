#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

//! The recognition language of a dictation; its raw value is what the language menu shows and
//! what the user default "speech.language" keeps.
class SpeechLanguage {
public:
    enum Value { chinese, english, system };

    constexpr SpeechLanguage(Value value) : m_value(value) {}

    //! The language whose raw value is exactly the text; none for any other text.
    static std::optional<SpeechLanguage> fromRawValue(const QString& text);
    static QList<SpeechLanguage> allCases();

    Value value() const { return m_value; }
    QString rawValue() const;
    //! The locale recognition runs in: "zh-CN", "en-US" or the current one (the system's unless
    //! the app chose another).
    QLocale locale() const;

    friend bool operator==(SpeechLanguage, SpeechLanguage) = default;

private:
    Value m_value;
};
