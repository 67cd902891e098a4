/*
 * Runs the preview of one link as either a paper or a web page. Setting the link validates it and
 * looks for a DOI; start() then resets the state and, for a DOI, launches the coroutine that
 * fetches the paper. A plain page is loaded by the view, which reports back through pageStarted
 * and pageFinished. Failures of both kinds end in fail().
 */
#include "Messages/ChatWebPreviewViewModel.h"

#include "Messages/ExternalLinks.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

//! A work is a few kilobytes; anything far larger is not one.
constexpr qint64 kReplyCap = 2 * 1024 * 1024;

} // namespace

ChatWebPreviewViewModel::ChatWebPreviewViewModel(QObject* parent) : QObject(parent) {
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kLoadTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &ChatWebPreviewViewModel::fail);
}

ChatWebPreviewViewModel::~ChatWebPreviewViewModel() {
    m_stop.request_stop();
}

void ChatWebPreviewViewModel::setLink(const QString& link) {
    setLink(link, LinkSettings::stored());
}

void ChatWebPreviewViewModel::setLink(const QString& link, const LinkSettings& settings) {
    m_settings = settings;
    m_link = ChatWebLink::from(QUrl(link, QUrl::StrictMode), m_settings);
    m_doi = m_link ? m_link->doi(m_settings) : std::nullopt;
    start();
}

QUrl ChatWebPreviewViewModel::pageUrl() const {
    return m_link && !m_doi && !m_failed ? m_link->id : QUrl();
}

QString ChatWebPreviewViewModel::publicationLine() const {
    return m_paper ? u"论文 · "_s + m_paper->publication() : QString();
}

QString ChatWebPreviewViewModel::title() const {
    return m_paper ? m_paper->title.first() : QString();
}

bool ChatWebPreviewViewModel::hasSummary() const {
    const std::optional<QString> text = m_paper ? m_paper->summary() : std::nullopt;
    return text && !text->isEmpty();
}

QString ChatWebPreviewViewModel::summary() const {
    if (!m_paper)
        return {};
    return hasSummary() ? *m_paper->summary() : u"未提供公开摘要，可打开原文查看。"_s;
}

void ChatWebPreviewViewModel::reload() {
    ++m_reloads;
    start();
}

// Ends the previous load before resetting the state. The new stop source is needed because a
// stopped one stays stopped, and the raised generation marks results of older loads as stale. A
// link that did not qualify counts as failed at once.
void ChatWebPreviewViewModel::start() {
    m_stop.request_stop();
    m_stop = std::stop_source();
    const quint64 generation = ++m_generation;
    m_timeout.stop();
    m_failed = !m_link;
    m_paper.reset();
    emit changed();
    if (m_doi)
        m_running.start(loadPaper(generation, m_stop.get_token()));
}

// Also called by the timer. Stopping aborts a paper request still under way, and the early return
// keeps a repeated failure from announcing a change again.
void ChatWebPreviewViewModel::fail() {
    m_stop.request_stop();
    m_timeout.stop();
    if (m_failed)
        return;
    m_failed = true;
    emit changed();
}

bool ChatWebPreviewViewModel::allowsNavigation(const QUrl& url) const {
    return ChatWebLink::from(url, m_settings).has_value();
}

void ChatWebPreviewViewModel::pageStarted() {
    if (!m_failed && !m_doi)
        m_timeout.start();
}

void ChatWebPreviewViewModel::pageFinished(bool succeeded, bool cancelled) {
    // The timer keeps running here, since the navigation that replaced this one still needs its
    // limit.
    if (cancelled)
        return;
    m_timeout.stop();
    if (!succeeded)
        fail();
}

void ChatWebPreviewViewModel::openOriginal() const {
    if (m_link)
        openExternally(m_link->id);
}

QCoro::Task<> ChatWebPreviewViewModel::loadPaper(quint64 generation, std::stop_token stop) {
    // The view model may be destroyed while the reply is awaited, so after that point its members
    // are reached only through this pointer.
    QPointer<ChatWebPreviewViewModel> self(this);
    // A loader of its own for this load: no cookies, no cache, nothing kept afterwards.
    auto network = std::make_unique<QNetworkAccessManager>();
    // Redirects are not followed; a redirect reply fails the check for status 200 below.
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QUrl url = m_settings.worksEndpoint;
    url.setPath(url.path(QUrl::FullyEncoded) + u"/works/"_s + *m_doi, QUrl::StrictMode);
    std::optional<Paper> paper;
    if (url.isValid() && !url.host().isEmpty()) {
        QNetworkRequest request(url);
        request.setTransferTimeout(kLoadTimeoutMs);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        QNetworkReply* reply = network->get(request);
        std::stop_callback abort(stop, [reply] { reply->abort(); });
        co_await qCoro(reply).waitForFinished();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200 &&
            reply->bytesAvailable() <= kReplyCap)
            paper = Paper::fromReply(reply->readAll());
        reply->deleteLater();
    }
    // A load that was stopped or replaced leaves quietly; calling fail() for it would mark the
    // newer load as failed.
    if (!self || stop.stop_requested() || generation != self->m_generation)
        co_return;
    if (!paper) {
        self->fail();
        co_return;
    }
    self->m_paper = std::move(paper);
    emit self->changed();
}
