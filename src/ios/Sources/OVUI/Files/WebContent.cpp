/*
 * Pages handed to add() are kept in memory under a random address until removed, and
 * requestStarted() answers the engine's requests for them. prepare() has to run once before the
 * engine starts; secure() then ties a Pages object and a new Blocker to a profile. The blocker
 * decides by scheme alone, so an unknown address under the private scheme passes it and fails in
 * requestStarted().
 */
#include "Files/WebContent.h"

#include <QBuffer>
#include <QQuickWebEngineProfile>
#include <QUuid>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace WebContent {

void prepare() {
    QWebEngineUrlScheme page(scheme);
    page.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // An opaque origin: a page may reach neither its own scheme's other pages nor local files.
    page.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::NoAccessAllowed);
    // Custom schemes have to be known before the engine starts, so registration precedes
    // initialize().
    QWebEngineUrlScheme::registerScheme(page);
    QtWebEngineQuick::initialize();
}

QUrl Pages::add(const QByteArray& page) {
    QUrl address;
    address.setScheme(QString::fromLatin1(scheme));
    address.setPath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_pages.insert(address, page);
    return address;
}

void Pages::requestStarted(QWebEngineUrlRequestJob* job) {
    const auto page = m_pages.constFind(job->requestUrl());
    if (page == m_pages.cend() || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job owns the buffer, which therefore outlives this call and goes away with the request.
    auto* body = new QBuffer(job);
    body->setData(*page);
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
}

bool Blocker::allows(const QUrl& url) {
    return url.scheme() == QLatin1String(scheme);
}

void Blocker::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!allows(info.requestUrl()))
        info.block(true);
}

void secure(QQuickWebEngineProfile* profile, Pages* pages) {
    pages->setParent(profile);
    profile->installUrlSchemeHandler(scheme, pages);
    profile->setUrlRequestInterceptor(new Blocker(profile));
}

} // namespace WebContent
