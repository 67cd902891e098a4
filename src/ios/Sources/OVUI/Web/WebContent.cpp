/*
 * Lets a document's web view load in-memory pages and nothing else. Blocker stops requests outside
 * the private scheme; those under it are answered by Pages, which asks its source anew for each
 * request.
 */
#include "Web/WebContent.h"

#include "Web/PageSource.h"

#include <QBuffer>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace WebContent {

void registerScheme() {
    QWebEngineUrlScheme page(PageSource::scheme);
    // Path syntax means an address is just the scheme and a path, with no host or port.
    page.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // An opaque origin: a page may reach neither its own scheme's other pages nor local files.
    page.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::NoAccessAllowed);
    QWebEngineUrlScheme::registerScheme(page);
}

Pages::Pages(QObject* source, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_source(source) {}

void Pages::requestStarted(QWebEngineUrlRequestJob* job) {
    // The source may be destroyed before this handler; the pointer is then null and the request
    // fails as not found.
    const auto* source = qobject_cast<PageSource*>(m_source.data());
    const std::optional<QByteArray> page = source ? source->page(job->requestUrl()) : std::nullopt;
    if (!page || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job owns the buffer, which has to outlive this call because the reply is read from it
    // later. The data is set before opening, since an open QBuffer ignores setData().
    auto* body = new QBuffer(job);
    body->setData(*page);
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
}

bool Blocker::allows(const QUrl& url) {
    return url.scheme() == QLatin1String(PageSource::scheme);
}

void Blocker::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!allows(info.requestUrl()))
        info.block(true);
}

} // namespace WebContent
