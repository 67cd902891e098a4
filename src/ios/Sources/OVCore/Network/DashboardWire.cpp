/*
 * Picks the dashboard's session cookie out of a reply's Set-Cookie data and builds the body of a
 * file upload. Both are pure functions of their arguments and keep no state.
 */
#include "Network/DashboardWire.h"

#include <QNetworkCookie>

namespace {

bool domainCovers(const QString& domain, const QString& host) {
    QString bare = domain.toLower();
    if (bare.startsWith(QLatin1Char('.')))
        bare.remove(0, 1);
    // The dot in front keeps the match on whole labels: ".example.com" covers "example.com" and
    // "a.example.com" but not "badexample.com".
    const QString target = host.toLower();
    return target == bare || target.endsWith(QLatin1Char('.') + bare);
}

} // namespace

std::optional<QString> dashboardSessionCookie(const QByteArray& setCookie, const QUrl& url) {
    if (!url.isValid() || setCookie.isEmpty())
        return std::nullopt;
    for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(setCookie)) {
        // A cookie for another domain would not be accepted for this reply at all.
        if (!cookie.domain().isEmpty() && !domainCovers(cookie.domain(), url.host()))
            continue;
        if (cookie.name() != "ov_dash_sess" || cookie.value().isEmpty())
            continue;
        // The first cookie that fits by domain, name and value settles the result: if it is Secure
        // and the URL is not https, later cookies are not tried.
        if (cookie.isSecure() && url.scheme().toLower() != QLatin1String("https"))
            return std::nullopt;
        return QString::fromUtf8(cookie.name() + '=' + cookie.value());
    }
    return std::nullopt;
}

QByteArray multipartBody(const QString& boundary, const QString& fileName, const QString& mime,
                         const QByteArray& data) {
    QByteArray body;
    body += "--" + boundary.toUtf8() + "\r\n";
    body +=
        "Content-Disposition: form-data; name=\"file\"; filename=\"" + fileName.toUtf8() + "\"\r\n";
    body += "Content-Type: " + mime.toUtf8() + "\r\n\r\n";
    body += data;
    // The line break before the closing boundary belongs to the boundary, not to the file, so the
    // data arrives byte for byte. The boundary must be text that does not occur in the data, as it
    // marks where the part ends.
    body += "\r\n--" + boundary.toUtf8() + "--\r\n";
    return body;
}
