/*
 * Drives one preview page: a new store, file or access identity resets the page and starts a load,
 * and stage() derives what is shown from the refusal, failure, download and size limit. Each load
 * carries a stop token; starting another load, restarting or destroying the page stops it, so a
 * stale load writes nothing after its wait. The getters compute their values on demand, so the
 * methods that change what they read emit changed() afterwards.
 */
#include "Files/FilePreviewViewModel.h"

#include "Errors/Attempt.h"
#include "Files/PreviewRules.h"
#include "Store/AppStore.h"
#include "JSON/APIError.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QStringDecoder>

FilePreviewViewModel::FilePreviewViewModel(QObject* parent) : QObject(parent) {}

FilePreviewViewModel::~FilePreviewViewModel() {
    // Marks the token that load() tests after its wait, before it touches a member again.
    m_load.request_stop();
}

void FilePreviewViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // Session and team changes can invalidate the whole page, so they go through follow(); board
    // changes only refresh the task link.
    m_storeSignals.watch(m_store, {&AppStore::sessionChanged, &AppStore::teamsChanged}, this,
                         &FilePreviewViewModel::follow);
    m_boardSignals.watch(m_store, {&AppStore::tasksChanged}, this, &FilePreviewViewModel::changed);
    emit storeChanged();
    restart();
}

void FilePreviewViewModel::setFile(const BrowserFile& file) {
    if (m_file == file)
        return;
    m_file = file;
    emit fileChanged();
    restart();
}

void FilePreviewViewModel::setOrigin(const QString& origin) {
    const std::optional<QString> value = origin.isEmpty() ? std::nullopt : std::optional(origin);
    if (m_origin == value)
        return;
    m_origin = value;
    emit originChanged();
    emit changed();
}

void FilePreviewViewModel::setCompactHeight(bool compact) {
    if (m_compactHeight == compact)
        return;
    m_compactHeight = compact;
    // The actions close only when the wide layout really switches. Turning the phone with a PDF
    // open leaves them as they were.
    if (wideSlides() != m_wasWide) {
        m_wasWide = wideSlides();
        m_showingActions = false;
    }
    emit changed();
}

void FilePreviewViewModel::setAccessibilitySize(bool accessibility) {
    if (m_accessibilitySize == accessibility)
        return;
    m_accessibilitySize = accessibility;
    emit changed();
}

std::optional<QUuid> FilePreviewViewModel::accessID() const {
    if (!m_store || !m_store->session())
        return std::nullopt;
    // A team file depends on the dashboard sign-in, so a new one reloads it, while any other file
    // keeps its page until the session changes.
    if (m_file.teamFile())
        return m_store->session()->dashboardID();
    return m_store->session()->id();
}

QString FilePreviewViewModel::extension() const {
    return PreviewRules::extension(m_file.storedName());
}

bool FilePreviewViewModel::refused() const {
    const TeamFile* team = m_file.teamFile();
    // Without a store no membership can be checked, so a team file then counts as refused.
    return team && (!m_store || !isVisible(*team, m_store->teams()));
}

std::optional<QUuid> FilePreviewViewModel::dashboardID() const {
    if (!m_store || !m_store->session())
        return std::nullopt;
    return m_store->session()->dashboardID();
}

void FilePreviewViewModel::follow() {
    // For a team file accessID() is the dashboard id, so a new sign-in restarts the page here; the
    // code below serves files tied to the session alone.
    if (accessID() != m_accessID || refused() != m_refused) {
        restart();
        return;
    }
    const std::optional<QUuid> dashboard = dashboardID();
    if (dashboard == m_dashboardID)
        return;
    // Recorded even when the sign-in is lost: going from one id to none and then to another still
    // counts as a change, and the last step closes the form.
    m_dashboardID = dashboard;
    // The save is not repeated by itself: the person chooses the team again.
    if (dashboard && m_linkDashboard) {
        m_linkDashboard = false;
        m_state = QStringLiteral("已重新验证，请再次选择要保存的团队。");
        emit changed();
    }
}

void FilePreviewViewModel::restart() {
    m_load.request_stop();
    // A stop source stays stopped once requested, so the next load needs a fresh one.
    m_load = std::stop_source();
    // These three snapshots are what follow() compares against to decide whether the page is still
    // valid.
    m_accessID = accessID();
    m_dashboardID = dashboardID();
    m_refused = refused();
    m_download.reset();
    m_requestedOriginal = false;
    m_source.reset();
    m_failure.reset();
    m_state.reset();
    m_showingActions = false;
    // With m_download cleared, wideSlides() is false, so this agrees with it.
    m_wasWide = false;
    m_confirmTeam.reset();
    m_saved.reset();
    m_linkDashboard = false;
    emit changed();
    if (!m_refused)
        startLoad();
}

void FilePreviewViewModel::startLoad() {
    // A finished download is kept until restart() clears it, so retry() does nothing while a copy
    // is held.
    if (m_download || !m_store)
        return;
    m_load.request_stop();
    m_load = std::stop_source();
    m_running.start(load(m_load.get_token()));
}

void FilePreviewViewModel::retry() {
    startLoad();
}

void FilePreviewViewModel::downloadOriginal() {
    // Set before the load starts, because load() and stage() both ignore the declared size limit
    // once it is true. It survives retries and is cleared by restart().
    m_requestedOriginal = true;
    emit changed();
    startLoad();
}

void FilePreviewViewModel::toggleActions() {
    m_showingActions = !m_showingActions;
    emit changed();
}

namespace {

// Status 0 covers everything that is not an HTTP error, so a lost connection gives false, as does
// a 500, and the gallery is not told.
bool refusedDownload(const std::exception_ptr& error) {
    const auto refused = errorAs<APIError>(error);
    const int status = refused && refused->kind() == APIError::Kind::Http ? refused->status() : 0;
    return status == 401 || status == 403 || status == 404;
}

} // namespace

QCoro::Task<> FilePreviewViewModel::load(std::stop_token stop) {
    if (!m_store || !m_store->session())
        co_return;
    // Copied, because the store's session may be replaced during the wait below.
    const AccountSession session = *m_store->session();
    if (m_failure) {
        m_failure.reset();
        emit changed();
    }
    const std::optional<qint64> declared = m_file.size();
    // Leaves neither a failure nor a download, which stage() shows as Limit. A file of undeclared
    // size passes here and is measured after the download by overLimit().
    if (!m_requestedOriginal && declared && !PreviewRules::withinLimit(extension(), *declared))
        co_return;
    std::optional<std::shared_ptr<FileDownload>> copy;
    const Failure error =
        co_await attempt(BrowserFile::original(m_file, m_store, session, stop), copy);
    // A stopped load belongs to a page that moved on or went; it touches nothing.
    if (stop.stop_requested())
        co_return;
    if (error) {
        // An error from a session that has since ended is not shown to the next one.
        if (!m_store || !m_store->session() || m_store->session()->id() != session.id())
            co_return;
        m_failure = FilePreviewIssue::from(error, m_file.teamFile() != nullptr);
        emit changed();
        if (refusedDownload(error))
            emit galleryDownload(m_file, QString(), -1);
        co_return;
    }
    if (!*copy)
        co_return;
    m_download = std::move(*copy);
    // This and wideSlides() both read m_download, so they come after the move.
    readSource();
    m_wasWide = wideSlides();
    emit changed();
    emit galleryDownload(m_file, m_download->path(), m_download->size());
}

void FilePreviewViewModel::readSource() {
    const QString kind = extension();
    if (!PreviewRules::withinLimit(kind, m_download->size()) ||
        !PreviewRules::isSourceExtension(kind))
        return;
    // Small enough to preview but too large for the source tab: only the text is skipped, and the
    // copy is still shown.
    if (m_download->size() > PreviewRules::sourceLimit) {
        m_state = QStringLiteral("文件较大，已关闭源码模式。");
        return;
    }
    QFile file(m_download->path());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Asks for one byte above the limit, so a file larger than its recorded size is noticed:
    // exactly sourceLimit bytes are accepted, sourceLimit + 1 are not.
    const QByteArray bytes = file.read(PreviewRules::sourceLimit + 1);
    if (bytes.size() > PreviewRules::sourceLimit)
        return;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    // Text that is not valid UTF-8 is dropped, which leaves hasSource() false.
    if (!decoder.hasError())
        m_source = std::move(text);
}

// The order of the tests decides: a refusal outranks a failure, and a failure outranks a copy.
// Limit repeats the condition on which load() returns early, so the two must change together.
FilePreviewViewModel::Stage FilePreviewViewModel::stage() const {
    if (m_refused)
        return Stage::Refused;
    if (m_failure) {
        switch (m_failure->kind) {
        case FilePreviewIssue::Kind::Denied:
            return Stage::Denied;
        case FilePreviewIssue::Kind::Dashboard:
            return Stage::Dashboard;
        case FilePreviewIssue::Kind::Retry:
            return Stage::Retry;
        }
    }
    if (m_download)
        return Stage::Copy;
    const std::optional<qint64> declared = m_file.size();
    if (!m_requestedOriginal && declared && !PreviewRules::withinLimit(extension(), *declared))
        return Stage::Limit;
    return Stage::Loading;
}

QString FilePreviewViewModel::title() const {
    if (m_refused)
        return QStringLiteral("文件预览");
    // Keeps the part after the last slash: "out/report.pdf" becomes "report.pdf".
    return m_file.displayName().section(QLatin1Char('/'), -1);
}

QString FilePreviewViewModel::originText() const {
    if (m_origin)
        return QStringLiteral("节点 / ") + *m_origin;
    return m_file.source();
}

void FilePreviewViewModel::setTarget(const ArtifactTarget& target) {
    if (m_target == target)
        return;
    m_target = target;
    emit changed();
}

bool FilePreviewViewModel::taskLinked() const {
    return m_store && m_target.valid() && m_target.task(m_store->tasks());
}

QString FilePreviewViewModel::linkText() const {
    if (m_target.nodeID)
        return originText();
    // Looked up on each call, so the text empties when the task leaves the board.
    const std::optional<BoardTask> task = m_store ? m_target.task(m_store->tasks()) : std::nullopt;
    return task ? QStringLiteral("任务 / ") + task->title : QString();
}

QString FilePreviewViewModel::linkKind() const {
    return m_target.nodeID ? QStringLiteral("所属节点") : QStringLiteral("所属任务");
}

void FilePreviewViewModel::openTarget() {
    if (!m_store || !m_target.valid())
        return;
    m_store->push(Route::task(m_target.boardID, m_target.nodeID));
}

QString FilePreviewViewModel::sizeText() const {
    const std::optional<qint64> size = m_file.size();
    return size ? PreviewRules::byteCount(*size) : QString();
}

bool FilePreviewViewModel::storedNameShown() const {
    const QString stored = m_file.storedName();
    // A path counts even if both names are equal: for "out/report.pdf" the title shows only
    // "report.pdf", so the full name is worth showing.
    return m_file.displayName() != stored || stored.contains(QLatin1Char('/'));
}

QString FilePreviewViewModel::limitText() const {
    return QStringLiteral("文件超过 ") + QString::number(PreviewRules::limitMiB(extension())) +
           QStringLiteral(" MiB 预览上限");
}

QString FilePreviewViewModel::loadingText() const {
    return m_requestedOriginal ? QStringLiteral("正在下载原件…") : QStringLiteral("正在加载…");
}

bool FilePreviewViewModel::overLimit() const {
    return m_download && !PreviewRules::withinLimit(extension(), m_download->size());
}

QUrl FilePreviewViewModel::localUrl() const {
    return m_download ? QUrl::fromLocalFile(m_download->path()) : QUrl();
}

bool FilePreviewViewModel::wideSlides() const {
    const QString kind = extension();
    // Needs a copy within the limit and no failure, so a deck downloaded past the limit keeps the
    // normal layout.
    return m_compactHeight && (kind == QLatin1String("ppt") || kind == QLatin1String("pptx")) &&
           m_download && !m_failure && PreviewRules::withinLimit(kind, m_download->size());
}

bool FilePreviewViewModel::saveCopy(const QUrl& destination) {
    if (!m_download || !destination.isLocalFile())
        return false;
    const QString target = destination.toLocalFile();
    // A save dialog has already asked whether to replace an existing file.
    if (QFile::exists(target) && !QFile::remove(target))
        return false;
    // QFile::copy does not overwrite, so the target name has to be free by now.
    return QFile::copy(m_download->path(), target);
}

void FilePreviewViewModel::copyLocation() const {
    if (m_download)
        QGuiApplication::clipboard()->setText(m_download->path());
}
