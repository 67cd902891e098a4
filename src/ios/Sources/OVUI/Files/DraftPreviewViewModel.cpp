/*
 * Follows one draft's attachment, taken from the store or handed in, and turns it into a preview
 * copy written on a worker thread. A change of attachment id cancels the earlier write, resets the
 * state, decodes the source text at once and starts a new write unless the size is over the limit.
 * The stage is derived from the size, the failure flag and the copy, so no separate state has to
 * be kept in step.
 */
#include "Files/DraftPreviewViewModel.h"

#include "Files/PreviewRules.h"
#include "Store/AppStore.h"

#include <QCoroFuture>
#include <QStringDecoder>
#include <QtConcurrent>

DraftPreviewViewModel::DraftPreviewViewModel(QObject* parent) : QObject(parent) {}

DraftPreviewViewModel::~DraftPreviewViewModel() {
    // Makes prepare return right after its await, before it sets a member.
    m_stop.request_stop();
}

void DraftPreviewViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(m_store, {&AppStore::draftsChanged}, this, &DraftPreviewViewModel::follow);
    follow();
}

void DraftPreviewViewModel::setDraftKey(const QString& key) {
    if (m_draftKey == key)
        return;
    m_draftKey = key;
    follow();
}

void DraftPreviewViewModel::setCompactHeight(bool compact) {
    if (m_compactHeight == compact)
        return;
    m_compactHeight = compact;
    emit changed();
}

void DraftPreviewViewModel::follow() {
    // Without a store or a key the attachment stays as it is, so one handed in from C++ is not
    // cleared.
    if (!m_store || m_draftKey.isEmpty())
        return;
    setAttachment(m_store->drafts().value(m_draftKey).attachment);
}

void DraftPreviewViewModel::setAttachment(const std::optional<Attachment>& attachment) {
    // Two empty values count as the same, and so do two attachments with one id, even if their
    // names or bytes differ.
    const bool same = attachment.has_value() == m_attachment.has_value() &&
                      (!attachment || attachment->id == m_attachment->id);
    if (same)
        return;
    m_stop.request_stop();
    // A stopped source cannot be used again: the token of the next write would be stopped from the
    // start.
    m_stop = std::stop_source();
    m_attachment = attachment;
    m_local.reset();
    m_failed = false;
    m_source = m_attachment ? sourceOf(*m_attachment) : std::nullopt;
    emit changed();
    if (m_attachment && !tooLarge())
        m_running.start(prepare(*m_attachment, m_stop.get_token()));
}

QCoro::Task<> DraftPreviewViewModel::prepare(Attachment attachment, std::stop_token stop) {
    // Written off the main thread; built outside co_await, which GCC 12 mishandles lambdas in.
    const auto write = [attachment, stop]() -> std::shared_ptr<FileDownload> {
        // Checked on the worker, so a write replaced while still queued creates no file.
        if (stop.stop_requested())
            return nullptr;
        try {
            return FileDownload::previewing(attachment.data, attachment.name);
        } catch (...) {
            // An unsafe name or a failed write: the page says it cannot open the attachment.
            return nullptr;
        }
    };
    QFuture<std::shared_ptr<FileDownload>> future = QtConcurrent::run(write);
    std::shared_ptr<FileDownload> copy = co_await future;
    // A stopped result belongs to an earlier attachment and must not become the copy of the
    // present one.
    if (stop.stop_requested())
        co_return;
    if (copy)
        m_local = std::move(copy);
    else
        m_failed = true;
    emit changed();
}

QString DraftPreviewViewModel::extension() const {
    return m_attachment ? PreviewRules::extension(m_attachment->name) : QString();
}

bool DraftPreviewViewModel::tooLarge() const {
    return m_attachment && !PreviewRules::withinLimit(extension(), m_attachment->data.size());
}

DraftPreviewViewModel::Stage DraftPreviewViewModel::stage() const {
    // Size comes first: an attachment over the limit starts no write, so without this test it
    // would stay at Opening.
    if (tooLarge())
        return Stage::TooLarge;
    if (m_failed)
        return Stage::Failed;
    return m_local ? Stage::Content : Stage::Opening;
}

QString DraftPreviewViewModel::limitText() const {
    return QStringLiteral("文件超过 ") + QString::number(PreviewRules::limitMiB(extension())) +
           QStringLiteral(" MiB 预览上限。");
}

QUrl DraftPreviewViewModel::localUrl() const {
    return m_local ? QUrl::fromLocalFile(m_local->path()) : QUrl();
}

bool DraftPreviewViewModel::wideSlides() const {
    const QString kind = extension();
    return m_compactHeight && m_local &&
           (kind == QLatin1String("ppt") || kind == QLatin1String("pptx"));
}

std::optional<QString> DraftPreviewViewModel::sourceOf(const Attachment& attachment) {
    if (attachment.data.size() > PreviewRules::sourceLimit)
        return std::nullopt;
    if (!PreviewRules::isSourceExtension(PreviewRules::extension(attachment.name)) &&
        !attachment.mime.startsWith(QLatin1String("text/")))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(attachment.data);
    // Invalid bytes decode to replacement characters, so an error drops the text instead of
    // showing it altered.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
