/*
 * Wraps HTML in a fixed page, hands it to the page store and keeps the URL that comes back, the
 * one address allowsNavigation() accepts.
 */
#include "Files/SafeHTMLViewModel.h"

void SafeHTMLViewModel::setSource(const QString& source) {
    // A flag rather than a test for empty text, so an empty first source also counts as the one
    // that is kept.
    if (m_hasSource)
        return;
    m_hasSource = true;
    m_source = source;
    m_pageUrl = m_pages.add(page(m_source));
    emit changed();
}

bool SafeHTMLViewModel::allowsNavigation(const QUrl& url) {
    // Until a source is set, every navigation is refused, even to an empty URL. The match is
    // exact, so the page's URL with a fragment added is refused too.
    if (!m_pageUrl.isEmpty() && url == m_pageUrl)
        return true;
    ++m_refused;
    emit refusedChanged();
    return false;
}

QByteArray SafeHTMLViewModel::page(const QString& source) {
    // The policy must stay ahead of the source, since a policy in a meta element does not cover
    // what precedes it.
    return QByteArrayLiteral(
               "<!doctype html>\n"
               "<meta charset=\"utf-8\">\n"
               "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
               "style-src 'unsafe-inline'; img-src data:\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n") +
           source.toUtf8() +
           QByteArrayLiteral(
               "\n<style>:lang(zh):not(code, pre, svg *) { font-family: \"PingFang SC\", "
               "\"Hiragino Sans GB\", system-ui, sans-serif !important }</style>");
}
