#include "Style/IdentifierText.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace {

constexpr QChar kBreak(0x200B);  // zero width space: a break may follow
constexpr QChar kJoiner(0x2060); // word joiner: no break here
// No break before a separator: a joiner after a space would not do, as the layout breaks at
// every space that is not a no-break one.
constexpr QChar kGlue(0x00A0);

bool isSeparator(QChar character) {
    return character == u':' || character == u'/' || character == u'.' || character == u'_';
}

//! A word of Latin letters with separators in it, as tool names, ids and addresses are.
bool isIdentifier(QStringView word) {
    const bool separated = std::any_of(word.begin(), word.end(), isSeparator);
    const bool latin = std::any_of(word.begin(), word.end(), [](QChar character) {
        return character.unicode() < 0x80 && character.isLetter();
    });
    return separated && latin;
}

bool isSigil(QChar character) {
    return character == u'!' || character == u'@' || character == u'#' || character == u'$' ||
           character == u'+';
}

} // namespace

QString IdentifierText::breakable(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 4 + 1);
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text[index];
        out += character;
        const bool more = index + 1 < text.size();
        if (more && index == 0 && isSigil(character))
            out += kJoiner;
        else if (more && isSeparator(character) && !isSeparator(text[index + 1]))
            out += kBreak;
    }
    return out;
}

QString IdentifierText::phrase(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 4 + 1);
    const QStringList words = text.split(u' ');
    for (qsizetype index = 0; index < words.size(); ++index) {
        const QString& word = words[index];
        if (index > 0)
            out += word == u"·" ? kGlue : u' ';
        out += isIdentifier(word) ? breakable(word) : word;
    }
    return out;
}

QString IdentifierText::plain(const QString& text) {
    QString out = text;
    out.remove(kBreak);
    out.remove(kJoiner);
    out.replace(kGlue, u' ');
    return out;
}

void IdentifierText::copy(const QString& text) {
    QGuiApplication::clipboard()->setText(plain(text));
}
