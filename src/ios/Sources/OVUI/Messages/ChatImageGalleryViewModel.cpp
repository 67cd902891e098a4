/*
 * Collects the images of one message or of a whole room, loads previews for those on screen and
 * prepares originals for sharing. collect() builds the file list from the store, setFiles() drops
 * state of images that left it, and publish() turns files and state into rows. A preview starts in
 * shown() or galleryDownload(), runs through load() and bytesOf(), and ends in m_previews or
 * m_failed. State is kept by gallery key rather than position, because positions shift with the
 * list. The coroutines recheck the object, their stop token and the session after waiting, since
 * each may have changed meanwhile.
 */
#include "Messages/ChatImageGalleryViewModel.h"

#include "Conversation/ConversationRow.h"
#include "Errors/Attempt.h"
#include "Files/RoomImages.h"
#include "Messages/ImageThumbnail.h"
#include "Runs/RunWaits.h"
#include "Store/AppStore.h"
#include "Tasks/Workspace.h"
#include "JSON/APIError.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

ChatImageGalleryViewModel::ChatImageGalleryViewModel(QObject* parent) : QObject(parent) {}

ChatImageGalleryViewModel::~ChatImageGalleryViewModel() {
    // Running coroutines may outlast this object; they are told to stop here and check their
    // guarded pointer before touching members.
    for (const auto& load : std::as_const(m_loads))
        load->request_stop();
    m_share.request_stop();
}

void ChatImageGalleryViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store,
                         {&AppStore::matrixChanged, &AppStore::teamsChanged,
                          &AppStore::managersChanged, &AppStore::workersChanged},
                         this, &ChatImageGalleryViewModel::collect);
    emit inputsChanged();
    collect();
}

void ChatImageGalleryViewModel::setRoomID(const QString& room) {
    if (m_roomID == room)
        return;
    m_roomID = room;
    emit inputsChanged();
    collect();
}

void ChatImageGalleryViewModel::setMessageID(const QString& message) {
    if (m_messageID == message)
        return;
    m_messageID = message;
    emit inputsChanged();
    collect();
}

void ChatImageGalleryViewModel::componentComplete() {
    // Until now collect() returned at once, so setting store, room and message during construction
    // leads to one collection instead of three.
    m_building = false;
    collect();
}

void ChatImageGalleryViewModel::collect() {
    if (m_building || !m_store || m_roomID.isEmpty())
        return;
    // With a message id only that message's images count, and a missing message gives an empty
    // list. Without one, all photos of the room are shown.
    if (!m_messageID.isEmpty()) {
        const std::optional<ChatMessage> message = runMessage(m_store, m_roomID, m_messageID);
        const std::optional<WorkspaceFile> photo =
            message && messageImageURI(*message) ? messageAttachment(*message) : std::nullopt;
        const bool photoChanged = photo != m_photo;
        m_photo = photo;
        setFiles(message
                     ? chatGalleryImages(TeamFile::references(*message, m_store->teams()), m_photo)
                     : QList<BrowserFile>());
        // setFiles() stays silent when the list is equal, so a change of the photo alone has to be
        // announced here.
        if (photoChanged)
            emit changed();
        return;
    }
    const auto room = m_store->matrix().rooms.constFind(m_roomID);
    if (room == m_store->matrix().rooms.cend())
        return setFiles({});
    setFiles(roomFiles(conversationRows(*room, m_store->agentIDs(), std::nullopt), m_store->teams())
                 .photos);
}

void ChatImageGalleryViewModel::setFiles(QList<BrowserFile> files) {
    if (files == m_files)
        return;
    // When the list was empty before, nothing is pruned, so marks that galleryDownload() set
    // before the files were known survive the first fill.
    const bool first = m_files.isEmpty();
    m_files = std::move(files);
    QSet<QString> kept;
    for (const BrowserFile& file : std::as_const(m_files))
        kept.insert(galleryKey(file));
    if (!first) {
        m_previews.removeIf([&](const auto& entry) { return !kept.contains(entry.key()); });
        m_unavailable.removeIf([&](const QString& key) { return !kept.contains(key); });
        m_failed.removeIf([&](const QString& key) { return !kept.contains(key); });
        // The selected image is gone, so the selection falls back to the first one and the view
        // has to scroll there.
        if (m_selected && !kept.contains(*m_selected)) {
            m_selected.reset();
            emit scrollRequested(0);
        }
    }
    publish();
}

// The pointer leads into m_files and holds only until the list changes; positions out of range,
// including -1 from an empty gallery, give null.
const BrowserFile* ChatImageGalleryViewModel::fileAt(int position) const {
    return position >= 0 && position < m_files.size() ? &m_files[position] : nullptr;
}

int ChatImageGalleryViewModel::currentIndex() const {
    if (m_files.isEmpty())
        return -1;
    // The selection is a key and its position is searched anew: a selected image that stood at 2
    // and gains a new one before it is found at 3. With no selection the first image is current.
    if (m_selected)
        for (qsizetype at = 0; at < m_files.size(); ++at)
            if (galleryKey(m_files[at]) == *m_selected)
                return int(at);
    return 0;
}

namespace {

// The order decides when several marks apply: a preview hides older marks, and an image both
// unavailable and failed shows as unavailable. A retry of a failed image shows "failed" until it
// succeeds.
QString stateOf(const QString& key, const QHash<QString, QImage>& previews,
                const QSet<QString>& unavailable, const QSet<QString>& failed) {
    if (previews.contains(key))
        return u"preview"_s;
    if (unavailable.contains(key))
        return u"unavailable"_s;
    if (failed.contains(key))
        return u"failed"_s;
    return u"loading"_s;
}

} // namespace

void ChatImageGalleryViewModel::publish() {
    const int current = currentIndex();
    QList<GalleryItem> rows;
    for (qsizetype at = 0; at < m_files.size(); ++at) {
        const QString key = galleryKey(m_files[at]);
        // Positions count from 0 but are spoken from 1, so the second of five images is announced
        // as 2 of 5, followed by its name.
        rows.append({key, int(at), stateOf(key, m_previews, m_unavailable, m_failed),
                     m_previews.value(key),
                     u"第 "_s + QString::number(at + 1) + u" 张，共 "_s +
                         QString::number(m_files.size()) + u" 张，"_s + m_files[at].displayName(),
                     at == current});
    }
    m_items.setRows(std::move(rows));
    emit changed();
}

QString ChatImageGalleryViewModel::currentState() const {
    const BrowserFile* file = fileAt(currentIndex());
    return file ? stateOf(galleryKey(*file), m_previews, m_unavailable, m_failed) : QString();
}

QImage ChatImageGalleryViewModel::currentImage() const {
    const BrowserFile* file = fileAt(currentIndex());
    return file ? m_previews.value(galleryKey(*file)) : QImage();
}

QString ChatImageGalleryViewModel::currentName() const {
    const BrowserFile* file = fileAt(currentIndex());
    return file ? file->displayName() : QString();
}

BrowserFile ChatImageGalleryViewModel::currentFile() const {
    const BrowserFile* file = fileAt(currentIndex());
    return file ? *file : BrowserFile();
}

QString ChatImageGalleryViewModel::openAccessibleName() const {
    const BrowserFile* file = fileAt(currentIndex());
    if (!file)
        return {};
    return (m_unavailable.contains(galleryKey(*file)) ? u"图片不可用，重新查看 "_s
                                                      : u"查看原图 "_s) +
           file->displayName();
}

bool ChatImageGalleryViewModel::shareVisible() const {
    const BrowserFile* file = fileAt(currentIndex());
    return file && m_previews.contains(galleryKey(*file));
}

QString ChatImageGalleryViewModel::shareAccessibleName() const {
    return (preparing() ? u"正在下载 "_s : u"分享原图 "_s) + currentName();
}

QString ChatImageGalleryViewModel::shareName() const {
    return m_shared ? QFileInfo(m_shared->path()).fileName() : QString();
}

bool ChatImageGalleryViewModel::holdsPreview(const BrowserFile& file) const {
    return m_previews.contains(galleryKey(file));
}

void ChatImageGalleryViewModel::select(int position) {
    const BrowserFile* file = fileAt(position);
    if (!file)
        return;
    const QString key = galleryKey(*file);
    // Choosing the image already selected keeps a running or finished share.
    if (m_selected != key) {
        // The share state belongs to the image it was started for.
        m_share.request_stop();
        m_preparing.reset();
        m_shared.reset();
        m_shareFailed = false;
    }
    m_selected = key;
    publish();
    emit scrollRequested(position);
}

void ChatImageGalleryViewModel::selectKey(const QString& key) {
    for (qsizetype at = 0; at < m_files.size(); ++at)
        if (galleryKey(m_files[at]) == key)
            return select(int(at));
}

void ChatImageGalleryViewModel::shown(int position) {
    const BrowserFile* file = fileAt(position);
    if (!file)
        return;
    const QString key = galleryKey(*file);
    // Failed images are not excluded, so showing one again retries it. Unavailable ones wait for
    // galleryDownload() to bring a copy.
    if (m_unavailable.contains(key) || m_previews.contains(key) || m_loads.contains(key))
        return;
    auto stop = std::make_shared<std::stop_source>();
    // Registered before load() starts, because load() may finish without waiting and removes the
    // entry itself.
    m_loads.insert(key, stop);
    m_running.start(load(*file, nullptr, stop->get_token()));
}

void ChatImageGalleryViewModel::hidden(int position) {
    const BrowserFile* file = fileAt(position);
    if (!file)
        return;
    const QString key = galleryKey(*file);
    // Taking the entry out at once lets the image be requested again while the stopped load is
    // still winding down.
    if (const auto load = m_loads.take(key))
        load->request_stop();
    // Previews are given up only in galleries of more than kKeptPreviews images, and not for the
    // current one, which stays in view. The next shown() loads it again.
    if (m_files.size() > kKeptPreviews && position != currentIndex() && m_previews.remove(key))
        publish();
}

// Takes the outcome of a download made elsewhere. An empty path means the file could not be had
// and marks it unavailable; a path is used only to repair an image that is unavailable or failed,
// as others need no help.
void ChatImageGalleryViewModel::galleryDownload(const BrowserFile& file, const QString& path,
                                                qint64 size) {
    const QString key = galleryKey(file);
    if (key.isEmpty())
        return;
    if (path.isEmpty())
        return markUnavailable(key);
    if (!m_unavailable.contains(key) && !m_failed.contains(key))
        return;
    // The page's copy is read now, while it still exists.
    QFile local(path);
    if (size > kGalleryImageLimit || !local.open(QIODevice::ReadOnly)) {
        m_failed.insert(key);
        return publish();
    }
    auto copy = FileDownload::previewing(local.readAll(), QFileInfo(path).fileName());
    auto stop = std::make_shared<std::stop_source>();
    // Only one load per image stays registered; the older one is stopped so that its result is
    // ignored in favour of this copy.
    if (const auto previous = m_loads.take(key))
        previous->request_stop();
    m_loads.insert(key, stop);
    m_running.start(load(file, std::move(copy), stop->get_token()));
}

void ChatImageGalleryViewModel::markUnavailable(const QString& key) {
    m_previews.remove(key);
    m_unavailable.insert(key);
    publish();
}

QCoro::Task<std::optional<QByteArray>>
ChatImageGalleryViewModel::bytesOf(BrowserFile file, std::shared_ptr<FileDownload> original,
                                   AccountSession session, std::stop_token stop) {
    // Copies over the size limit are refused before they are read into memory; they count as a
    // failure, like a file that cannot be opened.
    const auto read = [](const FileDownload& copy) -> std::optional<QByteArray> {
        QFile local(copy.path());
        if (copy.size() > kGalleryImageLimit || !local.open(QIODevice::ReadOnly))
            return std::nullopt;
        return local.readAll();
    };
    // A copy that was passed in spares any request. Otherwise team files come through the API,
    // which needs a dashboard id and a file still visible to the user, and Matrix media come by
    // their URI.
    if (original)
        co_return read(*original);
    QPointer<AppStore> store = m_store;
    if (const TeamFile* team = file.teamFile()) {
        if (!session.dashboardID() || !isVisible(*team, store->teams()))
            co_return std::nullopt;
        const std::shared_ptr<FileDownload> copy =
            co_await store->api().localFile(session, *team, stop);
        co_return copy ? read(*copy) : std::nullopt;
    }
    const auto* media = std::get_if<WorkspaceFile::Matrix>(&file.workspaceFile()->source);
    if (!media)
        co_return std::nullopt;
    co_return co_await ImageThumbnail::matrixData(*store, media->uri, stop);
}

// The file, session and token are held by value, because the caller's list, the store's session
// and the stop source may all change while this waits.
QCoro::Task<> ChatImageGalleryViewModel::load(BrowserFile file,
                                              std::shared_ptr<FileDownload> original,
                                              std::stop_token stop) {
    const QString key = galleryKey(file);
    if (m_previews.contains(key) || !m_store || !m_store->session()) {
        m_loads.remove(key);
        co_return;
    }
    QPointer<ChatImageGalleryViewModel> self(this);
    const AccountSession session = *m_store->session();
    // Noted before original is moved away, for the check on unavailable marks further down.
    const bool given = original != nullptr;
    std::optional<QImage> image;
    try {
        const std::optional<QByteArray> bytes =
            co_await bytesOf(file, std::move(original), session, stop);
        if (bytes)
            image = co_await ImageThumbnail::decode(*bytes, kPreviewPixels);
    } catch (...) {
    }
    // Checked before m_loads is touched: after a stop, the entry under this key may already belong
    // to a newer load, which must not lose its stop source.
    if (!self || stop.stop_requested())
        co_return;
    m_loads.remove(key);
    if (!image) {
        m_failed.insert(key);
        publish();
        co_return;
    }
    const TeamFile* team = file.teamFile();
    // A result is dropped if the account changed while it loaded, or if a team file's dashboard
    // changed or the file is no longer visible. An unavailable mark set meanwhile also wins,
    // except over a passed-in copy, whose purpose is to lift that mark.
    const bool stale = (!given && m_unavailable.contains(key)) || !m_store || !m_store->session() ||
                       m_store->session()->id() != session.id() ||
                       (team && (m_store->session()->dashboardID() != session.dashboardID() ||
                                 !isVisible(*team, m_store->teams())));
    if (stale)
        co_return;
    m_unavailable.remove(key);
    m_failed.remove(key);
    m_previews.insert(key, *image);
    publish();
}

void ChatImageGalleryViewModel::share() {
    const BrowserFile* file = fileAt(currentIndex());
    if (!file || preparing() || !m_store)
        return;
    // A stop request cannot be taken back, so each share gets a new source; the last one may have
    // been stopped by select().
    m_share = std::stop_source();
    m_preparing = galleryKey(*file);
    m_shareFailed = false;
    emit changed();
    m_running.start(download(*file, m_share.get_token()));
}

QCoro::Task<> ChatImageGalleryViewModel::download(BrowserFile file, std::stop_token stop) {
    QPointer<ChatImageGalleryViewModel> self(this);
    if (!m_store->session()) {
        m_preparing.reset();
        emit changed();
        co_return;
    }
    const AccountSession session = *m_store->session();
    std::optional<std::shared_ptr<FileDownload>> copy;
    // Failures come back as a value instead of an exception, and copy stays empty in that case.
    const Failure failure =
        co_await attempt(BrowserFile::original(file, m_store, session, stop), copy);
    // Whoever stopped the share has already reset its state, and a newer share may be using it
    // now, so nothing is written here.
    if (!self || stop.stop_requested())
        co_return;
    m_preparing.reset();
    const bool sameSession =
        m_store && m_store->session() && m_store->session()->id() == session.id();
    // A failure after a change of account is not reported, as it concerns a session the user has
    // left.
    if (failure && sameSession) {
        const std::optional<APIError> error = errorAs<APIError>(failure);
        const std::optional<int> refused = error && error->kind() == APIError::Kind::Http
                                               ? std::optional(error->status())
                                               : std::nullopt;
        // These answers mean that the user may not have the file or that it is gone, so the image
        // itself is marked unavailable and its preview dropped. Other failures, such as status 500
        // or a lost connection, only raise the share error and keep the preview.
        if (refused == 401 || refused == 403 || refused == 404) {
            markUnavailable(galleryKey(file));
            co_return;
        }
        m_shareFailed = true;
    }
    // Null after a failure, which also lets go of the copy from an earlier share.
    m_shared = copy.value_or(nullptr);
    emit changed();
}

bool ChatImageGalleryViewModel::saveShared(const QUrl& destination) {
    if (!m_shared || !destination.isLocalFile())
        return false;
    const QString target = destination.toLocalFile();
    // The save dialog has already asked whether to replace an existing file.
    if (QFile::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(m_shared->path(), target);
}

void ChatImageGalleryViewModel::copySharedImage() {
    // The image is read from the downloaded original, so the clipboard gets full size rather than
    // the reduced preview.
    if (m_shared)
        QGuiApplication::clipboard()->setImage(QImage(m_shared->path()));
}

void ChatImageGalleryViewModel::closeShare() {
    // Gives up this object's hold on the downloaded copy; saving and copying do nothing until the
    // next share.
    m_shared.reset();
    emit changed();
}

void ChatImageGalleryViewModel::closeShareFailed() {
    m_shareFailed = false;
    emit changed();
}
