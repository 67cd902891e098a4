/*
 * Holds the page index, page count and zoom of one PDF. A new URL resets all three and loads the
 * document before changed() is emitted; paging and zooming then alter one value and emit it again.
 */
#include "Files/PDFPagesViewModel.h"

#include "Files/PageLabels.h"

#include <algorithm>

namespace {

constexpr double zoomStep = 1.25;
constexpr double smallestZoom = 0.25;
constexpr double largestZoom = 8.0;

} // namespace

PDFPagesViewModel::PDFPagesViewModel(QObject* parent) : QObject(parent) {}

void PDFPagesViewModel::setUrl(const QUrl& url) {
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
    load();
}

void PDFPagesViewModel::load() {
    m_document.close();
    m_page = 0;
    m_zoom = 1.0;
    m_count = -1;
    // Another kind of URL leaves the count at -1, which failed() does not report.
    if (m_url.isLocalFile()) {
        // A locked document opens with IncorrectPassword: it counts as one that cannot be shown.
        const QPdfDocument::Error error = m_document.load(m_url.toLocalFile());
        m_count = error == QPdfDocument::Error::None ? m_document.pageCount() : 0;
    }
    emit changed();
}

QString PDFPagesViewModel::pageLabel() const {
    return PageLabels::label(m_page, m_count);
}

QString PDFPagesViewModel::widestLabel() const {
    return PageLabels::widest(m_count);
}

void PDFPagesViewModel::move(int index) {
    // With a count of -1 or 0 no index passes.
    if (index < 0 || index >= m_count || index == m_page)
        return;
    m_page = index;
    emit changed();
}

void PDFPagesViewModel::smaller() {
    m_zoom = std::max(smallestZoom, m_zoom / zoomStep);
    emit changed();
}

void PDFPagesViewModel::larger() {
    m_zoom = std::min(largestZoom, m_zoom * zoomStep);
    emit changed();
}

void PDFPagesViewModel::fit() {
    m_zoom = 1.0;
    emit changed();
}

QSizeF PDFPagesViewModel::pageSize() const {
    if (m_count <= 0)
        return {};
    return m_document.pagePointSize(m_page);
}
