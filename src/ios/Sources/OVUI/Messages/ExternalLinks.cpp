#include "Messages/ExternalLinks.h"

#include <QDesktopServices>

bool opensExternally(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto") &&
           (scheme == u"mailto" || !url.host().isEmpty());
}

bool openExternally(const QUrl& url) {
    return opensExternally(url) && QDesktopServices::openUrl(url);
}
