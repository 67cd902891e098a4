#pragma once

#include <QByteArray>
#include <QHash>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

class QQuickWebEngineProfile;

//! The document web views' own plumbing: pages are served from memory under a private scheme,
//! and every other load of their profile is blocked.
namespace WebContent {

//! The private scheme of document pages.
inline constexpr char scheme[] = "orvanta-page";

//! Registers the scheme and readies the web engine; before the application object is made.
void prepare();

//! Serves the pages of one profile from memory; nothing else exists under the scheme.
class Pages : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    //! A new address that answers with `page`.
    QUrl add(const QByteArray& page);
    //! The address answers no more; its page is freed.
    void remove(const QUrl& address) { m_pages.remove(address); }
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QHash<QUrl, QByteArray> m_pages;
};

//! Blocks every request of a profile but those for its own pages, so nothing reaches a network.
class Blocker : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    static bool allows(const QUrl& url);
};

//! Puts both on a profile (they become its children).
void secure(QQuickWebEngineProfile* profile, Pages* pages);

} // namespace WebContent
