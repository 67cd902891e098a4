/*
 * Converts text through an ICU transliterator that is built on a thread's first call and reused by
 * its later ones.
 */
#include "Voice/ChineseScript.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// Building the transliterator parses its rules; each thread keeps the one it built.
icu::Transliterator* traditionalToSimplified() {
    thread_local std::unique_ptr<icu::Transliterator> made = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> built(
            icu::Transliterator::createInstance("Traditional-Simplified", UTRANS_FORWARD, status));
        // The null result is kept as well, so a thread whose build failed does not try again.
        if (U_FAILURE(status))
            built.reset();
        return built;
    }();
    return made.get();
}

} // namespace

QString simplifiedChinese(const QString& text) {
    icu::Transliterator* transliterator = traditionalToSimplified();
    if (!transliterator)
        return {};
    // Both string types hold UTF-16, so the code units are copied across unchanged, with lengths
    // counted in units.
    icu::UnicodeString converted(reinterpret_cast<const UChar*>(text.utf16()),
                                 static_cast<int32_t>(text.size()));
    transliterator->transliterate(converted);
    return QString(reinterpret_cast<const QChar*>(converted.getBuffer()), converted.length());
}
