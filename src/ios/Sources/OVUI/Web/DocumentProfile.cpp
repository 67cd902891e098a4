/*
 * Installs the request blocker at construction, before any pages are set, and the page handler
 * once a source arrives.
 */
#include "Web/DocumentProfile.h"

#include "Web/PageSource.h"
#include "Web/WebContent.h"

DocumentProfile::DocumentProfile(QObject* parent) : PrivateProfile(parent) {
    setUrlRequestInterceptor(new WebContent::Blocker(this));
}

void DocumentProfile::setPages(QObject* pages) {
    // A rejected object leaves the place free for a later PageSource.
    if (m_pages || !qobject_cast<PageSource*>(pages))
        return;
    m_pages = pages;
    installUrlSchemeHandler(PageSource::scheme, new WebContent::Pages(pages, this));
    emit pagesChanged();
}
