/*
 * Turns a local document into a PDF for display. A new URL cancels the running conversion, clears
 * its results and starts another; for slides, a failed conversion is tried once more on a
 * compatible copy. Each change of state is announced through changed(), from which the progress,
 * failure and note texts follow.
 */
#include "Files/DocumentConversionViewModel.h"

#include "Errors/Attempt.h"
#include "Files/PresentationPreview.h"

namespace {

//! A missing tool is named with what to install; otherwise the document cannot be shown.
QString failureOf(const OfficeConversion& conversion) {
    const QString missing = conversion.missingToolsText();
    return missing.isEmpty() ? QStringLiteral("此格式无法预览。") : missing;
}

} // namespace

DocumentConversionViewModel::DocumentConversionViewModel(QObject* parent) : QObject(parent) {}

DocumentConversionViewModel::~DocumentConversionViewModel() {
    m_stop.request_stop();
}

void DocumentConversionViewModel::setUrl(const QUrl& url) {
    if (m_url == url)
        return;
    m_url = url;
    start();
}

void DocumentConversionViewModel::setSlides(bool slides) {
    if (m_slides == slides)
        return;
    m_slides = slides;
    emit changed();
}

void DocumentConversionViewModel::start() {
    m_stop.request_stop();
    // A stop source stays stopped once requested, so the next run needs a fresh one; the earlier
    // run keeps its own token and still sees the stop.
    m_stop = std::stop_source();
    m_pdf.clear();
    m_copy.reset();
    m_failure.clear();
    m_repairing = false;
    // An empty or remote URL starts no run and just leaves the state cleared.
    m_converting = m_url.isLocalFile();
    emit changed();
    if (m_converting)
        m_running.start(run(m_url.toLocalFile(), m_stop.get_token()));
}

QCoro::Task<> DocumentConversionViewModel::run(QString path, std::stop_token stop) {
    std::optional<QString> pdf = co_await m_conversion.toPDF(path, stop);
    // Checked after each await, before any member is written, so a superseded run cannot overwrite
    // the state of its successor.
    if (stop.stop_requested())
        co_return;
    if (!pdf && m_slides) {
        m_repairing = true;
        emit changed();
        // A package that cannot be read has no copy; the original's failure stands.
        std::optional<std::shared_ptr<FileDownload>> made;
        co_await attempt(PresentationPreview::compatibleCopy(path, stop), made);
        if (stop.stop_requested())
            co_return;
        std::shared_ptr<FileDownload> copy = made.value_or(nullptr);
        if (copy) {
            pdf = co_await m_conversion.toPDF(copy->path(), stop);
            if (stop.stop_requested())
                co_return;
            // The copy is kept only if its conversion succeeded, so note() stays empty when the
            // original converted or both attempts failed.
            if (pdf)
                m_copy = std::move(copy);
        }
    }
    m_converting = false;
    m_failure = pdf ? QString() : failureOf(m_conversion);
    m_pdf = pdf ? QUrl::fromLocalFile(*pdf) : QUrl();
    emit changed();
}

QString DocumentConversionViewModel::progressText() const {
    if (!m_converting)
        return {};
    return m_repairing ? QStringLiteral("正在尝试兼容预览…") : QStringLiteral("正在转换文档…");
}

QString DocumentConversionViewModel::note() const {
    return m_copy ? QStringLiteral("兼容预览 · 下载和分享保留原件") : QString();
}
