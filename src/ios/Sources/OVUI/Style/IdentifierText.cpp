#include "Style/IdentifierText.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

constexpr QChar kBreak(0x200B);  // zero width space: a break may follow
constexpr QChar kJoiner(0x2060); // word joiner: no break here

bool isSeparator(QChar character) {
    return character == u':' || character == u'/' || character == u'.';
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

QString IdentifierText::plain(const QString& text) {
    QString out = text;
    out.remove(kBreak);
    out.remove(kJoiner);
    return out;
}

void IdentifierText::copy(const QString& text) {
    QGuiApplication::clipboard()->setText(plain(text));
}
