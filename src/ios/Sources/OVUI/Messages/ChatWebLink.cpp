/*
 * Reads the link settings from user defaults, decides which URLs qualify for the preview, and
 * picks the DOI out of a resolver link. Hosts are lowercased both when stored settings are read
 * and when a URL is compared, so matching ignores case.
 */
#include "Messages/ChatWebLink.h"

#include <QRegularExpression>
#include <QSettings>

using namespace Qt::StringLiterals;

LinkSettings LinkSettings::stored() {
    QSettings settings(u"Orvanta"_s, u"OrvantaMobile"_s);
    LinkSettings links;
    links.worksEndpoint =
        QUrl(settings.value(u"links.worksEndpoint"_s, u"https://api.crossref.org"_s).toString());
    links.doiHosts = settings.value(u"links.doiHosts"_s, QStringList{u"doi.org"_s, u"dx.doi.org"_s})
                         .toStringList();
    for (QString& host : links.doiHosts)
        host = host.toLower();
    links.permalinkHost =
        settings.value(u"links.permalinkHost"_s, u"matrix.to"_s).toString().toLower();
    return links;
}

std::optional<ChatWebLink> ChatWebLink::from(const QUrl& url, const LinkSettings& settings) {
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || host.isEmpty() ||
        host == settings.permalinkHost || !url.userName().isEmpty() || !url.password().isEmpty())
        return std::nullopt;
    return ChatWebLink{url};
}

std::optional<QString> ChatWebLink::doi(const LinkSettings& settings) const {
    if (!settings.doiHosts.contains(id.host().toLower()))
        return std::nullopt;
    static const QRegularExpression pattern(u"^/10\\.\\d{4,9}/.+"_s);
    const QString path = id.path(QUrl::FullyEncoded);
    if (!pattern.match(path).hasMatch())
        return std::nullopt;
    // Segments are decoded only for this comparison, so a percent-encoded dot segment is refused
    // too, while the returned text stays encoded.
    for (const QString& segment : path.split(u'/')) {
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded == u"."_s || decoded == u".."_s)
            return std::nullopt;
    }
    return path.mid(1);
}
