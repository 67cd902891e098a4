#include "Files/SlidesPreviewViewModel.h"

#include "Errors/Attempt.h"
#include "Files/PageLabels.h"
#include "Files/PresentationPreview.h"
#include "Files/PreviewRules.h"
#include "Files/SlideConverter.h"
#include "Files/SlidePattern.h"

#include <QJSValue>
#include <QWebEngineNavigationRequest>
#include <QWebEngineScript>

#include <algorithm>
#include <cmath>

namespace {

constexpr double zoomStep = 1.4;
constexpr double largestZoom = 5.0;

} // namespace

SlidesPreviewViewModel::SlidesPreviewViewModel(QObject* parent) : QObject(parent) {}

SlidesPreviewViewModel::~SlidesPreviewViewModel() {
    m_stop.request_stop();
}

void SlidesPreviewViewModel::setUrl(const QUrl& url) {
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
    start();
}

void SlidesPreviewViewModel::setCompactHeight(bool compact) {
    if (m_compactHeight == compact)
        return;
    m_compactHeight = compact;
    emit changed();
}

void SlidesPreviewViewModel::start() {
    m_stop.request_stop();
    m_stop = std::stop_source();
    m_compatible.reset();
    m_attempted = false;
    m_repairing = false;
    m_view = false;
    setPageUrl({});
    m_overlappingText.clear();
    m_page = 0;
    m_count.reset();
    m_zoom = 1.0;
    m_hovering.reset();
    emit changed();
    if (m_url.isLocalFile())
        m_running.start(convert(m_url.toLocalFile(), m_stop.get_token()));
}

QCoro::Task<> SlidesPreviewViewModel::convert(QString path, std::stop_token stop) {
    // An archive that cannot be read shows no slides, like one the converter refuses.
    std::optional<std::optional<QByteArray>> page;
    co_await attempt(SlideConverter::convert(path, stop), page);
    if (stop.stop_requested())
        co_return;
    if (!page || !*page) {
        fail();
        co_return;
    }
    setPageUrl(m_pages.add(**page));
    emit changed();
}

void SlidesPreviewViewModel::setPageUrl(const QUrl& url) {
    if (m_pageUrl == url)
        return;
    // A page the view no longer shows holds the whole converted deck; it goes.
    m_pages.remove(m_pageUrl);
    m_pageUrl = url;
    emit pageUrlChanged();
}

void SlidesPreviewViewModel::fail() {
    m_count = 0;
    m_view = false;
    m_overlappingText.clear();
    const bool repairable = !m_attempted && !m_compatible &&
                            PreviewRules::extension(m_url.path()) == QLatin1String("pptx");
    m_repairing = repairable;
    emit changed();
    if (repairable)
        m_running.start(repair(m_stop.get_token()));
}

QCoro::Task<> SlidesPreviewViewModel::repair(std::stop_token stop) {
    // No copy on a failure: the quick preview of the file itself follows.
    std::optional<std::shared_ptr<FileDownload>> made;
    co_await attempt(PresentationPreview::compatibleCopy(m_url.toLocalFile(), stop), made);
    if (stop.stop_requested())
        co_return;
    std::shared_ptr<FileDownload> copy = made.value_or(nullptr);
    m_attempted = true;
    m_repairing = false;
    if (!copy) {
        emit changed();
        co_return;
    }
    m_compatible = std::move(copy);
    m_view = false;
    m_page = 0;
    m_count.reset();
    setPageUrl({});
    emit changed();
    m_running.start(convert(m_compatible->path(), stop));
}

SlidesPreviewViewModel::Stage SlidesPreviewViewModel::stage() const {
    if (m_count != 0)
        return Stage::Slides;
    return m_repairing ? Stage::Repairing : Stage::Fallback;
}

QString SlidesPreviewViewModel::pageLabel() const {
    return PageLabels::label(m_page, count());
}

QString SlidesPreviewViewModel::widestLabel() const {
    return PageLabels::widest(count());
}

QString SlidesPreviewViewModel::textPageTitle() const {
    return QStringLiteral("第 ") + QString::number(m_page + 1) + QStringLiteral(" 页文字");
}

QString SlidesPreviewViewModel::compatibleNote() const {
    return m_compatible ? QStringLiteral("兼容预览 · 下载和分享保留原件") : QString();
}

QString SlidesPreviewViewModel::zoomMenuName() const {
    return QStringLiteral("缩放，第 ") + QString::number(m_page + 1) + QStringLiteral(" 页，共 ") +
           QString::number(count()) + QStringLiteral(" 页");
}

QString SlidesPreviewViewModel::show(int index, const QColor& edge) {
    const QString i = QString::number(index);
    const QString edgeColour = QStringLiteral("rgba(%1,%2,%3,%4)")
                                   .arg(edge.red())
                                   .arg(edge.green())
                                   .arg(edge.blue())
                                   .arg(edge.alphaF(), 0, 'f', 3);
    return QStringLiteral("(function () {"
                          "const pages = Array.from(document.querySelectorAll('body > div.slide'));"
                          "if (pages.length === 0) return 0;"
                          "const body = document.body;"
                          "body.style.cssText = 'margin:0;width:100vw;height:100vh;overflow:clip;"
                          "display:grid;grid-template:100% / 100%;place-items:center;"
                          "background:transparent';"
                          "for (const child of Array.from(body.children))"
                          " if (!child.matches('div.slide')) child.style.display = 'none';"
                          "pages.forEach((page, index) => { page.style.display = index === ") +
           i +
           QStringLiteral(" ? '' : 'none'; });"
                          "const page = pages[") +
           i +
           QStringLiteral("];"
                          "if (!page) return 0;"
                          "const fit = () => {"
                          " const scale = Math.min((body.clientWidth - ") +
           QString::number(2 * slideInset) +
           QStringLiteral(") / page.offsetWidth, (body.clientHeight - ") +
           QString::number(2 * slideInset) +
           QStringLiteral(") / page.offsetHeight);"
                          " if (!isFinite(scale) || scale <= 0) return;"
                          " page.style.transform = 'scale(' + scale + ')';"
                          " page.style.setProperty('") +
           SlidePattern::screenPixel +
           QStringLiteral("', 1 / (scale * devicePixelRatio) + 'px');"
                          // The edge and shadow keep one pixel's width under the scale.
                          " page.style.boxShadow = '0 0 0 ' + (1 / scale) + 'px ") +
           edgeColour +
           QStringLiteral(
               ", 0 ' + (1 / scale) + 'px ' + (8 / scale) + 'px rgba(0,0,0,0.16)';"
               "};"
               "fit();"
               "window.onresize = fit;"
               "page.style.willChange = 'transform';"
               "if (getComputedStyle(page).backgroundColor === 'rgba(0, 0, 0, 0)')"
               " page.style.backgroundColor = 'white';"
               "const frames = new Set();"
               "let overlap = false;"
               "for (const box of Array.from(page.children)) {"
               " const text = box.firstElementChild;"
               " if (!text || !text.querySelector('p') || box.clientHeight === 0) continue;"
               " if (text.textContent.trim() !== '') {"
               "  const key = [box.offsetLeft, box.offsetTop, box.clientWidth,"
               " box.clientHeight].join(',');"
               "  if (frames.has(key)) overlap = true;"
               "  frames.add(key);"
               " }"
               " if (text.scrollHeight > box.clientHeight && !text.style.transform) {"
               "  text.style.transformOrigin = 'top left';"
               "  text.style.transform = 'scale(' + (box.clientHeight / text.scrollHeight) + ')';"
               " }"
               "}"
               "return { count: pages.length, text: overlap ? page.innerText : '' };"
               "})()");
}

int SlidesPreviewViewModel::scriptWorld() {
    return QWebEngineScript::ApplicationWorld;
}

bool SlidesPreviewViewModel::allowsNavigation(const QUrl& url, int type) const {
    using Request = QWebEngineNavigationRequest;
    return !m_pageUrl.isEmpty() && url == m_pageUrl &&
           (type == Request::TypedNavigation || type == Request::OtherNavigation);
}

void SlidesPreviewViewModel::loaded(const QUrl& url, bool succeeded) {
    // Refused navigations end as failed loads of their own address; only the page's counts.
    if (!succeeded && url == m_pageUrl && m_count != 0)
        fail();
}

QVariant SlidesPreviewViewModel::plain(const QVariant& result) {
    // Script results reach QML as script values; C++ callers hand in plain variants.
    if (result.metaType() == QMetaType::fromType<QJSValue>())
        return result.value<QJSValue>().toVariant();
    return result;
}

std::optional<int> SlidesPreviewViewModel::countOf(const QVariant& result) {
    if (result.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant count = result.toMap().value(QStringLiteral("count"));
    bool number = false;
    const double value = count.toDouble(&number);
    if (!number || count.typeId() == QMetaType::QString || value < 1 || std::floor(value) != value)
        return std::nullopt;
    return int(value);
}

void SlidesPreviewViewModel::shown(const QVariant& reply) {
    const QVariant result = plain(reply);
    const std::optional<int> count = countOf(result);
    if (!count) {
        fail();
        return;
    }
    m_view = true;
    const QVariant text = result.toMap().value(QStringLiteral("text"));
    m_overlappingText = text.typeId() == QMetaType::QString ? text.toString() : QString();
    m_count = *count;
    emit changed();
}

bool SlidesPreviewViewModel::canMove(int index) const {
    return m_view && m_count && index >= 0 && index < *m_count;
}

void SlidesPreviewViewModel::move(int index) {
    if (canMove(index))
        emit moveRequested(index, *m_count);
}

void SlidesPreviewViewModel::moved(int index, int keptCount, const QVariant& reply) {
    const QVariant result = plain(reply);
    if (countOf(result) != keptCount) {
        fail();
        return;
    }
    const QVariant text = result.toMap().value(QStringLiteral("text"));
    m_overlappingText = text.typeId() == QMetaType::QString ? text.toString() : QString();
    m_page = index;
    m_zoom = 1.0;
    emit changed();
    emit scrolledHome();
}

void SlidesPreviewViewModel::larger() {
    m_zoom = std::min(largestZoom, m_zoom * zoomStep);
    emit changed();
}

void SlidesPreviewViewModel::smaller() {
    m_zoom = std::max(1.0, m_zoom / zoomStep);
    emit changed();
}

void SlidesPreviewViewModel::fit() {
    m_zoom = 1.0;
    emit changed();
}

void SlidesPreviewViewModel::setStripHeight(double height) {
    if (m_stripHeight == height)
        return;
    m_stripHeight = height;
    emit changed();
}

double SlidesPreviewViewModel::step() const {
    return count() > 0 ? std::min(m_stripHeight / count(), 20.0) : 20.0;
}

int SlidesPreviewViewModel::indexAt(double y) const {
    const double each = step();
    const int index = each > 0 ? int(std::floor(y / each)) : 0;
    return std::clamp(index, 0, std::max(0, count() - 1));
}

void SlidesPreviewViewModel::hover(double y) {
    const int index = indexAt(y);
    if (m_hovering == index)
        return;
    m_hovering = index;
    emit changed();
}

void SlidesPreviewViewModel::release(double y) {
    const int index = indexAt(y);
    m_hovering.reset();
    emit changed();
    move(index);
}
