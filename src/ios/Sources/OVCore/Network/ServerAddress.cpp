/*
 * Decides which texts count as a server address and builds request URLs from them. The constructor
 * parses and checks the text, then keeps both forms: `url` works on the parsed one, while
 * equality, hashing and the stored JSON use the text. `scannedEntry` is stricter: it passes
 * through the constructor first and then accepts only a literal IP address spelled exactly as it
 * would be rebuilt here.
 */
#include "Network/ServerAddress.h"

#include "JSON/APIError.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

// The authority as typed: between "://" and the first "/", "?" or "#".
QString typedAuthority(const QString& text) {
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return {};
    const qsizetype start = schemeEnd + 3;
    qsizetype end = text.size();
    for (QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = text.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    return text.mid(start, end - start);
}

// QUrl reads "host:" as "no port", so a colon right after the host is checked on the text itself.
bool hasPortFault(const QString& authority) {
    qsizetype colon;
    // An IPv6 literal contains colons of its own, so only one directly after the closing bracket
    // starts a port: in "[::1]:80" that is index 5.
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        if (close < 0 || close + 1 >= authority.size() ||
            authority.at(close + 1) != QLatin1Char(':'))
            return false;
        colon = close + 1;
    } else {
        colon = authority.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return false;
    }
    static const QRegularExpression digits(QRegularExpression::anchoredPattern("[0-9]{1,5}"));
    const QString port = authority.mid(colon + 1);
    // The pattern needs at least one digit, so the empty port of "host:" is a fault as well.
    if (!digits.match(port).hasMatch())
        return true;
    // Five digits cannot overflow an int; 0 and 65536 to 99999 are left for the range check.
    const int value = port.toInt();
    return value < 1 || value > 65535;
}

QString lowerScheme(const QUrl& url) {
    return url.scheme().toLower();
}

} // namespace

ServerAddress::ServerAddress(const QString& typed) {
    const QString text = typed.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = lowerScheme(url);
    const bool refused =
        !url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || url.isRelative() || url.hasQuery() || url.hasFragment() ||
        typedAuthority(text).contains(QLatin1Char('@')) || hasPortFault(typedAuthority(text));
    if (refused)
        throw APIError::invalidAddress();
    m_text = text;
    m_url = url;
}

QUrl ServerAddress::url(const QStringList& path, const QMap<QString, QString>& query) const {
    QStringList pieces;
    // The base path is taken in encoded form, so escapes it already has survive. Its outer slashes
    // go because the join below supplies them: base path "/m/" with the components "rooms" and
    // "a/b" gives "/m/rooms/a%2Fb".
    QString basePath = m_url.path(QUrl::FullyEncoded);
    while (basePath.startsWith(QLatin1Char('/')))
        basePath.remove(0, 1);
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    QByteArray encodedPath = "/";
    if (!basePath.isEmpty())
        pieces.append(basePath);
    for (const QString& component : path)
        pieces.append(QString::fromLatin1(percentEncodeComponent(component)));
    encodedPath += pieces.join(QLatin1Char('/')).toLatin1();

    QUrl result = m_url;
    // The path is encoded already. The default mode of `setPath` would encode the percent signs
    // again and turn "%2F" into "%252F".
    result.setPath(QString::fromLatin1(encodedPath), QUrl::StrictMode);
    if (query.isEmpty()) {
        result.setQuery(QString());
    } else {
        // QMap iterates in ascending key order, which is the order the query is written in.
        QStringList pairs;
        // Keys and values are encoded before joining, so an "&" or "=" inside them cannot be taken
        // for a separator: the value "a&b" is written as "a%26b".
        for (auto it = query.cbegin(); it != query.cend(); ++it)
            pairs.append(QString::fromLatin1(percentEncodeComponent(it.key()) + '=' +
                                             percentEncodeComponent(it.value())));
        result.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return result;
}

bool ServerAddress::usesUnencryptedHTTP() const {
    return lowerScheme(m_url) == QLatin1String("http");
}

bool ServerAddress::acceptsSecureInput() const {
    if (lowerScheme(m_url) == QLatin1String("https"))
        return true;
    QString host = m_url.host().toLower();
    host.remove(QLatin1Char('['));
    host.remove(QLatin1Char(']'));
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1");
}

std::optional<ServerAddress::ScannedEntry> ServerAddress::scannedEntry(const QString& text) {
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    const QString addressPart = hash < 0 ? text : text.left(hash);
    if (!addressPart.startsWith(QLatin1String("https://")))
        return std::nullopt;
    std::optional<ServerAddress> address;
    try {
        address = ServerAddress(addressPart);
    } catch (const APIError&) {
        return std::nullopt;
    }
    const QString host =
        QUrl::fromPercentEncoding(address->m_url.host(QUrl::FullyEncoded).toUtf8());
    const QHostAddress ip(host);
    const bool literal =
        !ip.isNull() && (ip.protocol() == QAbstractSocket::IPv4Protocol || host.contains(':'));
    if (!literal)
        return std::nullopt;
    QString rebuilt = QStringLiteral("https://");
    rebuilt += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (address->m_url.port() >= 0)
        rebuilt += QLatin1Char(':') + QString::number(address->m_url.port());
    if (addressPart != rebuilt)
        return std::nullopt;
    if (hash < 0)
        return ScannedEntry{addressPart, std::nullopt};
    static const QRegularExpression pin(
        QRegularExpression::anchoredPattern(QStringLiteral("ov-ca-sha256=[0-9A-Fa-f]{64}")));
    const QString fragment = text.mid(hash + 1);
    // A "#" must be followed by a complete fingerprint; otherwise the whole entry is refused
    // instead of being returned without one.
    if (!pin.match(fragment).hasMatch())
        return std::nullopt;
    // The prefix "ov-ca-sha256=" is 13 characters long. Upper case makes both spellings of a
    // fingerprint compare equal.
    return ScannedEntry{addressPart, fragment.mid(13).toUpper()};
}

JSONObject ServerAddress::jsonObject() const {
    return {{QStringLiteral("base"), m_text}};
}

ServerAddress ServerAddress::decode(const JSONReader& reader) {
    const QString text = reader.required<QString>(QStringLiteral("base"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        throwDecodingFailure(reader.memberPath(QStringLiteral("base")), QStringLiteral("应为网址"));
    return ServerAddress(text, url);
}

// Must hash the same text that `operator==` compares, or equal addresses could land in different
// buckets.
size_t qHash(const ServerAddress& address, size_t seed) {
    return qHash(address.text(), seed);
}

QByteArray percentEncodeComponent(const QString& component) {
    return component.toUtf8().toPercentEncoding();
}
