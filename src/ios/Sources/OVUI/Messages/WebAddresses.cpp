#include "Messages/WebAddresses.h"

#include <QStringView>

namespace {

bool endsAddress(QChar c) {
    return c.unicode() <= u' ' || c.unicode() > u'~' || c == u'<' || c == u'>' || c == u'"';
}

//! The end of the address whose scheme starts at `start`; `start` when there is none.
qsizetype addressEnd(QStringView text, qsizetype start) {
    const qsizetype scheme = text.mid(start).startsWith(u"https://") ? 8 : 7;
    qsizetype end = start + scheme;
    while (end < text.size() && !endsAddress(text.at(end)))
        ++end;
    for (;;) {
        if (end == start + scheme)
            return start;
        const QChar last = text.at(end - 1);
        if (QStringView(u".,:;!?'*_~").contains(last)) {
            --end;
        } else if (last == u')' && text.mid(start, end - start).count(u'(') <
                                       text.mid(start, end - start).count(u')')) {
            --end;
        } else {
            return end;
        }
    }
}

//! Where the next address of `text` starts from `from`: a scheme not glued to a Latin word before
//! it (Chinese text runs into an address without a space).
qsizetype nextAddress(QStringView text, qsizetype from) {
    for (qsizetype at = from; (at = text.indexOf(u"http", at)) >= 0; ++at) {
        const QStringView rest = text.mid(at);
        if (!rest.startsWith(u"http://") && !rest.startsWith(u"https://"))
            continue;
        if (at > 0 && text.at(at - 1).unicode() < 0x80 && text.at(at - 1).isLetterOrNumber())
            continue;
        return at;
    }
    return -1;
}

void appendLinked(MarkdownText& out, const MarkdownSpan& span) {
    const QStringView text = span.text;
    qsizetype copied = 0;
    for (qsizetype at = nextAddress(text, 0); at >= 0; at = nextAddress(text, at + 1)) {
        const qsizetype end = addressEnd(text, at);
        if (end == at)
            continue;
        if (at > copied)
            out.append({span.text.mid(copied, at - copied), span.style});
        const QString address = span.text.mid(at, end - at);
        out.append({address, span.style, address});
        copied = end;
        at = end - 1;
    }
    if (copied < text.size())
        out.append({span.text.mid(copied), span.style});
}

} // namespace

MarkdownText linkWebAddresses(const MarkdownText& text) {
    MarkdownText out;
    out.reserve(text.size());
    for (const MarkdownSpan& span : text) {
        if (!span.link.isEmpty() || (span.style & MarkdownSpan::Code) ||
            !span.text.contains(u"://"))
            out.append(span);
        else
            appendLinked(out, span);
    }
    return out;
}
