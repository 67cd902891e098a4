#include "Messages/MessageMentions.h"

#include <QUrlQuery>

#include <algorithm>

QString plainCharacters(const MarkdownText& text) {
    QString plain;
    for (const MarkdownSpan& span : text)
        plain += span.text;
    return plain;
}

qsizetype characterCount(const MarkdownText& text) {
    qsizetype count = 0;
    for (const MarkdownSpan& span : text)
        count += span.text.size();
    return count;
}

void appendSpan(MarkdownText& text, MarkdownSpan span) {
    if (span.text.isEmpty())
        return;
    if (!text.isEmpty()) {
        MarkdownSpan& last = text.last();
        if (last.style == span.style && last.link == span.link && last.mention == span.mention) {
            last.text += span.text;
            return;
        }
    }
    text.append(std::move(span));
}

const QRegularExpression& MessageMentions::pattern() {
    static const QRegularExpression expression(
        QStringLiteral(R"((?<![\p{L}\p{N}._/])@[\w.=+/\-]*[\w=+/\-])"
                       R"((?::(?:\[[0-9A-Fa-f:]+\]|[a-zA-Z0-9.-]*[a-zA-Z0-9])(?::[0-9]+)?)?)"
                       R"((?![\w:=+/\-]|\.\w))"),
        QRegularExpression::UseUnicodePropertiesOption);
    Q_ASSERT(expression.isValid());
    return expression;
}

std::optional<QString> MessageMentions::resolveID(const QString& token) const {
    if (token.contains(u':')) {
        if (members.contains(token) || addressed.contains(token))
            return token;
        return std::nullopt;
    }
    const QString shortName = token.mid(1);
    const QString sameLocalpart = token + u':';
    const auto qualifies = [&](const QString& id) {
        return id.startsWith(sameLocalpart) ||
               (members.contains(id) && members.value(id) == shortName);
    };
    const auto single = [&](const auto& ids) -> std::optional<std::optional<QString>> {
        std::optional<QString> found;
        bool any = false;
        for (const QString& id : ids) {
            if (!qualifies(id))
                continue;
            if (any && *found != id)
                return std::optional<QString>();
            found = id;
            any = true;
        }
        if (!any)
            return std::nullopt;
        return found;
    };
    // Addressed ids settle a shared localpart before the member list is asked.
    if (const auto fromAddressed = single(addressed))
        return *fromAddressed;
    if (const auto fromMembers = single(members.keys()))
        return *fromMembers;
    return std::nullopt;
}

QString MessageMentions::displayName(const QString& id) const {
    const QString name = members.value(id);
    if (!name.isEmpty() && name != id)
        return name;
    return id.mid(1).section(u':', 0, 0);
}

std::optional<ChatMention> MessageMentions::resolve(const QString& token) const {
    const std::optional<QString> id = resolveID(token);
    if (!id)
        return std::nullopt;
    return ChatMention{*id, displayName(*id), token};
}

QUrl MessageMentions::link(const QString& id) {
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setHost(QStringLiteral("member"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), QString::fromUtf8(QUrl::toPercentEncoding(id)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

std::optional<ChatMention> MessageMentions::member(const QUrl& url) const {
    if (url.scheme() != QLatin1String(kScheme))
        return std::nullopt;
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    if (items.isEmpty() || items.first().second.isEmpty())
        return std::nullopt;
    return resolve(items.first().second);
}

QStringList MessageMentions::missing(const QString& text) const {
    if (addressed.isEmpty())
        return {};
    QSet<QString> named;
    for (auto match = pattern().globalMatch(text); match.hasNext();)
        if (const auto id = resolveID(match.next().captured()))
            named.insert(*id);
    QStringList result;
    for (const QString& id : addressed)
        if (!named.contains(id) && !result.contains(id))
            result.append(id);
    return result;
}

namespace {

//! Copies a text's stretches in order, cut where mentions replace characters: one pass over the
//! text however many mentions it holds.
class MentionWriter {
public:
    explicit MentionWriter(const MarkdownText& source) : m_source(source) {}

    //! The stretch holding the character at `offset`; offsets only grow from call to call.
    const MarkdownSpan& spanAt(qsizetype offset) {
        while (m_at + 1 < m_source.size() && m_start + m_source.at(m_at).text.size() <= offset) {
            m_start += m_source.at(m_at).text.size();
            ++m_at;
        }
        return m_source.at(m_at);
    }

    //! Whether a link or code covers any character in [from, to).
    bool covered(qsizetype from, qsizetype to) {
        spanAt(from);
        qsizetype start = m_start;
        for (qsizetype at = m_at; at < m_source.size() && start < to; ++at) {
            const MarkdownSpan& span = m_source.at(at);
            if (!span.link.isEmpty() || (span.style & MarkdownSpan::Code))
                return true;
            start += span.text.size();
        }
        return false;
    }

    //! Writes the characters up to `end`, each piece with its stretch's formatting.
    void copyUntil(qsizetype end) {
        while (m_copied < end) {
            MarkdownSpan piece = spanAt(m_copied);
            const qsizetype stop = std::min(end, m_start + piece.text.size());
            piece.text = piece.text.mid(m_copied - m_start, stop - m_copied);
            m_result.append(std::move(piece));
            m_copied = stop;
        }
    }

    //! Writes `span` in place of the characters up to `end`.
    void replaceUntil(qsizetype end, MarkdownSpan span) {
        m_result.append(std::move(span));
        m_copied = end;
    }

    MarkdownText take() { return std::move(m_result); }

private:
    const MarkdownText& m_source;
    qsizetype m_at = 0;
    qsizetype m_start = 0;
    qsizetype m_copied = 0;
    MarkdownText m_result;
};

} // namespace

MarkdownText MessageMentions::render(const MarkdownText& text) const {
    const QString plain = plainCharacters(text);
    if ((members.isEmpty() && addressed.isEmpty()) || !plain.contains(u'@'))
        return text;
    MentionWriter writer(text);
    for (auto matches = pattern().globalMatch(plain); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const auto mention = resolve(match.captured());
        if (!mention)
            continue;
        writer.copyUntil(match.capturedStart());
        if (writer.covered(match.capturedStart(), match.capturedEnd()))
            continue;
        QString name = mention->name;
        while (name.startsWith(u'@'))
            name.remove(0, 1);
        const QUrl url = link(mention->id);
        writer.replaceUntil(match.capturedEnd(),
                            {u'@' + name, writer.spanAt(match.capturedStart()).style,
                             url.isValid() ? url.toString(QUrl::FullyEncoded) : QString(), true});
    }
    writer.copyUntil(plain.size());
    return writer.take();
}
