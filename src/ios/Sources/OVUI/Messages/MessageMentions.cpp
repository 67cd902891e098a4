#include "Messages/MessageMentions.h"

#include <QUrlQuery>

QString plainCharacters(const MarkdownText& text) {
    QString plain;
    for (const MarkdownSpan& span : text)
        plain += span.text;
    return plain;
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

//! The spans of `text` cut at `offset`: the stretch holding it is split in two.
qsizetype splitAt(MarkdownText& text, qsizetype offset) {
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const qsizetype length = text.at(at).text.size();
        if (offset == start)
            return at;
        if (offset < start + length) {
            MarkdownSpan tail = text.at(at);
            tail.text = tail.text.mid(offset - start);
            text[at].text.truncate(offset - start);
            text.insert(at + 1, tail);
            return at + 1;
        }
        start += length;
    }
    return text.size();
}

} // namespace

MarkdownText MessageMentions::render(const MarkdownText& text) const {
    const QString plain = plainCharacters(text);
    if ((members.isEmpty() && addressed.isEmpty()) || !plain.contains(u'@'))
        return text;
    QList<QRegularExpressionMatch> matches;
    for (auto match = pattern().globalMatch(plain); match.hasNext();)
        matches.append(match.next());
    MarkdownText result = text;
    // Last to first, so that a replacement moves none of the ranges before it.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const auto mention = resolve(match->captured());
        if (!mention)
            continue;
        const qsizetype first = splitAt(result, match->capturedStart());
        const qsizetype end = splitAt(result, match->capturedEnd());
        if (first >= end)
            continue;
        const bool covered =
            std::any_of(result.begin() + first, result.begin() + end, [](const MarkdownSpan& span) {
                return !span.link.isEmpty() || (span.style & MarkdownSpan::Code);
            });
        if (covered)
            continue;
        QString name = mention->name;
        while (name.startsWith(u'@'))
            name.remove(0, 1);
        const QUrl url = link(mention->id);
        MarkdownSpan replacement{u'@' + name, result.at(first).style,
                                 url.isValid() ? url.toString(QUrl::FullyEncoded) : QString(),
                                 true};
        result.erase(result.begin() + first, result.begin() + end);
        result.insert(first, replacement);
    }
    return result;
}
