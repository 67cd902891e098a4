#pragma once

#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

class PageSource;

//! The document web views' own plumbing: pages are served from memory under a private scheme,
//! and every other load of their profile is blocked.
namespace WebContent {

//! Registers the private scheme; once, before the process makes its first web engine profile.
void registerScheme();

//! Serves one source's pages; nothing else exists under the scheme.
class Pages : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    //! `source` is a QObject that is a PageSource; none serves nothing.
    Pages(QObject* source, QObject* parent);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QPointer<QObject> m_source;
};

//! Blocks every request of a profile but those for its own pages, so nothing reaches a network.
class Blocker : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    static bool allows(const QUrl& url);
};

} // namespace WebContent
