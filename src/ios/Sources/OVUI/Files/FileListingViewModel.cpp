/*
 * Lists one folder of a personal or team area, or searches the area, and turns the result into
 * flat rows for a view. Setters change the key made by listing(); show starts a load when that key
 * is neither loaded nor under way; load fills the entries or matches; rebuild derives the rows and
 * starts child loads for open tree folders without entries. A main load carries a request id, a
 * stop token and a session id, and its result counts only while all three hold. restart drops the
 * whole state when the team or identity changes.
 */
#include "Files/FileListingViewModel.h"

#include "Errors/Attempt.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"
#include "JSON/APIError.h"

#include <QCoroTimer>

#include <chrono>

namespace {

// Makes the key used in m_entries, m_expanded and m_children: the root is the empty string, and
// folder b inside a is "a/b".
QString joined(const QStringList& path) {
    return path.join(QLatin1Char('/'));
}

} // namespace

FileListingRows::FileListingRows(FileListingViewModel* listing)
    : KeyedListModel(listing), m_listing(listing) {}

QVariant FileListingRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const FileListingRow& row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return int(row.kind);
    case NameRole:
        return row.name;
    case SymbolRole:
        return row.symbol;
    case DepthRole:
        return row.depth;
    case PathRole:
        return row.path;
    case FileRole:
        return QVariant::fromValue(row.file);
    case SourceRole:
        return row.source;
    case ListingRole:
        return QVariant::fromValue(m_listing);
    case StoreRole:
        return QVariant::fromValue(m_listing->store());
    case PickingRole:
        return m_listing->picking();
    default:
        return {};
    }
}

QHash<int, QByteArray> FileListingRows::roleNames() const {
    return {{KindRole, "kind"},      {NameRole, "name"},       {SymbolRole, "symbol"},
            {DepthRole, "depth"},    {PathRole, "path"},       {FileRole, "file"},
            {SourceRole, "source"},  {ListingRole, "listing"}, {StoreRole, "store"},
            {PickingRole, "picking"}};
}

FileListingViewModel::FileListingViewModel(QObject* parent) : QObject(parent), m_rows(this) {}

FileListingViewModel::~FileListingViewModel() {
    // Loads hang on three kinds of stop source: m_keyed for those begun by show, m_life for
    // reload, and one per open tree folder still loading. Each kind has to be stopped separately.
    m_keyed.request_stop();
    m_life.request_stop();
    for (std::stop_source& child : m_children)
        child.request_stop();
}

void FileListingViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // The listing waits for the person's profile; it loads once the profile is there.
    m_storeSignals.watch(store, {&AppStore::profileChanged}, this, [this] {
        // show does not know of a load begun by reload, so without this test a profile change
        // during one would start a second.
        if (!m_loading)
            show();
    });
    emit storeChanged();
    show();
}

void FileListingViewModel::setTeam(const QString& team) {
    if (m_team == team)
        return;
    m_team = team;
    restart();
}

void FileListingViewModel::setPicking(bool picking) {
    if (m_picking == picking)
        return;
    m_picking = picking;
    rebuild();
}

void FileListingViewModel::setFolder(const QStringList& folder) {
    if (m_folder == folder)
        return;
    // Taken before the field changes, since keyChanged compares the old key with the new one.
    const QStringList before = listing();
    m_folder = folder;
    keyChanged(before);
}

void FileListingViewModel::setSearch(const QString& search) {
    if (m_search == search)
        return;
    const QStringList before = listing();
    m_search = search;
    keyChanged(before);
}

void FileListingViewModel::keyChanged(const QStringList& before) {
    // Changing the search from "re" to "rep" leaves the key equal, so the matches already fetched
    // are only filtered anew. Starting or clearing a search changes the key and loads. While
    // hidden nothing is loaded; setShown calls show later.
    if (listing() != before && m_shown) {
        cancelKeyed();
        show();
    }
    rebuild();
}

QString FileListingViewModel::treeSymbol() const {
    return m_tree ? QStringLiteral("list.bullet") : QStringLiteral("list.bullet.indent");
}

QString FileListingViewModel::treeLabel() const {
    return m_tree ? QStringLiteral("目录列表") : QStringLiteral("目录树");
}

QString FileListingViewModel::gridSymbol() const {
    return m_grid ? QStringLiteral("list.bullet") : QStringLiteral("square.grid.2x2");
}

QString FileListingViewModel::gridLabel() const {
    return m_grid ? QStringLiteral("列表") : QStringLiteral("网格");
}

QString FileListingViewModel::emptyText() const {
    if (m_loading || m_failure)
        return QString();
    if (searching())
        return results().isEmpty() ? QStringLiteral("此文件区中没有匹配项") : QString();
    const auto known = m_entries.constFind(joined(m_folder));
    // A folder missing from m_entries has not been loaded, which is not the same as empty, so it
    // gets no text.
    return known != m_entries.cend() && known->isEmpty() ? QStringLiteral("此目录为空") : QString();
}

// The key of a load: folder a/b gives "list", "a", "b", or "search", "a", "b" during a search. The
// search words are left out on purpose of the comparison, because results() applies them locally.
QStringList FileListingViewModel::listing() const {
    return QStringList{m_search.isEmpty() ? QStringLiteral("list") : QStringLiteral("search")} +
           m_folder;
}

QList<BrowserFile> FileListingViewModel::results() const {
    QList<BrowserFile> found;
    for (const BrowserFile& file : m_matches)
        if (joined(file.path()).contains(m_search, Qt::CaseInsensitive))
            found.append(file);
    return found;
}

void FileListingViewModel::toggleTree() {
    m_tree = !m_tree;
    m_grid = false;
    rebuild();
}

void FileListingViewModel::toggleGrid() {
    m_grid = !m_grid;
    m_tree = false;
    rebuild();
}

void FileListingViewModel::openCrumb(int index) {
    // With folder a, b, c, index 1 requests a, b, and a negative index requests the root. m_folder
    // changes only when setFolder is called.
    emit folderRequested(index < 0 ? QStringList() : m_folder.mid(0, index + 1));
}

void FileListingViewModel::tapFolder(const QString& path) {
    if (!m_tree) {
        emit folderRequested(path.split(QLatin1Char('/')));
        return;
    }
    // remove returns false when the path was not in the set, so one call closes an open folder or
    // reveals that it has to be opened.
    if (!m_expanded.remove(path))
        m_expanded.insert(path);
    rebuild();
}

void FileListingViewModel::pick(const BrowserFile& file) {
    if (m_picking)
        emit picked(file);
}

void FileListingViewModel::reload() {
    // Tied to m_life, not m_keyed, so hiding the listing does not stop it. Its new request id
    // makes an earlier load stale.
    m_running.start(load(m_life.get_token()));
}

void FileListingViewModel::setShown(bool shown) {
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (shown) {
        show();
    } else {
        // Only the load is stopped. A listing that has finished loading stays, and showing it
        // again fetches nothing.
        cancelKeyed();
    }
    emit changed();
}

void FileListingViewModel::setIdentity(const QString& identity) {
    if (m_identity == identity)
        return;
    m_identity = identity;
    restart();
}

void FileListingViewModel::restart() {
    cancelKeyed();
    m_life.request_stop();
    m_life = std::stop_source();
    m_tree = false;
    m_grid = false;
    m_search.clear();
    m_expanded.clear();
    m_entries.clear();
    m_matches.clear();
    m_loading = false;
    m_failure.reset();
    m_expired = false;
    // A load still waiting for its reply no longer matches this id, so it can neither store old
    // results nor clear the loading flag of a newer load.
    m_request = QUuid::createUuid();
    m_loaded.reset();
    // With nothing expanded no folder is waiting, so this rebuild also stops the child loads of
    // the old area.
    rebuild();
    // The browser sets the area, its folder and the identity one after another: one load follows.
    if (!m_showPending) {
        m_showPending = true;
        // Having this object as the context drops the queued call if the object is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_showPending = false;
                show();
            },
            Qt::QueuedConnection);
    }
}

void FileListingViewModel::show() {
    // m_loaded names a finished load and m_keyedFor one under way, so repeated calls start a
    // single load. After a failure neither matches, and the next call tries again.
    if (!m_shown || m_loaded == listing() || m_keyedFor == listing())
        return;
    m_expanded.clear();
    // Set before the coroutine starts: a load that returns at once clears it within the call
    // below, and setting it afterwards would block every later attempt for this key.
    m_keyedFor = listing();
    m_running.start(runKeyed(m_keyed.get_token()));
}

QCoro::Task<> FileListingViewModel::runKeyed(std::stop_token stop) {
    QPointer<FileListingViewModel> self(this);
    co_await load(stop);
    // A cancelled run must not clear the key its successor has set; the token tells them apart.
    // Clearing it also matters when load returned for want of a profile, so that the profile
    // signal can start it again.
    if (self && stop == m_keyed.get_token())
        m_keyedFor.reset();
}

void FileListingViewModel::cancelKeyed() {
    m_keyed.request_stop();
    // A stopped source stays stopped, so the next load needs a fresh one.
    m_keyed = std::stop_source();
    m_keyedFor.reset();
}

std::optional<QString> FileListingViewModel::person() const {
    // The name becomes a component of the request path, so one that safeName refuses counts as no
    // profile. load then does nothing, even in a team area.
    if (!m_store || !m_store->profile() || !WorkspaceFile::safeName(m_store->profile()->name))
        return std::nullopt;
    return m_store->profile()->name;
}

// Gives nullopt both for the personal area and for a team the store does not have; callers that
// must tell them apart look at m_team.
std::optional<Team> FileListingViewModel::areaTeam() const {
    if (m_team.isEmpty() || !m_store)
        return std::nullopt;
    for (const Team& team : m_store->teams())
        if (team.name == m_team)
            return team;
    return std::nullopt;
}

// Asked after an await, before results are stored: a newer load changes the request id, a cancel
// stops the token, and another session has another id.
bool FileListingViewModel::current(const QUuid& request, const std::stop_token& stop,
                                   const QUuid& session) const {
    return m_request == request && !stop.stop_requested() && m_store && m_store->session() &&
           m_store->session()->id() == session;
}

// Reads one folder. An entry without a file stands for a subfolder, which is how addRows tells the
// two apart.
QCoro::Task<QList<FileListingViewModel::Entry>>
FileListingViewModel::list(APIClient& api, AccountSession session, std::optional<Team> team,
                           QString person, QStringList folder, std::stop_token stop) {
    QList<Entry> entries;
    if (team) {
        const QList<TeamFile> files =
            co_await api.teamFiles(std::move(session), *team, folder, std::move(stop));
        for (const TeamFile& file : files)
            entries.append({file.name(),
                            file.directory ? std::nullopt
                                           : std::optional<BrowserFile>(BrowserFile::team(file))});
        co_return entries;
    }
    // loadChild passes an empty string when there is no person, so the name is checked again
    // before it enters the path.
    if (!WorkspaceFile::safeName(person))
        throw APIError::invalidResponse();
    QStringList path =
        QStringList{QStringLiteral("humans"), person, QStringLiteral("files")} + folder;
    QMap<QString, QString> query;
    if (!folder.isEmpty())
        query.insert(QStringLiteral("list"), QStringLiteral("1"));
    const Directory directory = co_await api.controller<Directory>(
        std::move(session), std::move(path), std::move(query), std::move(stop));
    for (const Directory::Entry& entry : directory.entries.value_or(QList<Directory::Entry>())) {
        // Entries with refused names are left out, since a folder's name becomes part of later
        // request paths. A reply without a list counts as an empty folder.
        if (!WorkspaceFile::safeName(entry.name))
            continue;
        if (entry.type == QLatin1String("directory")) {
            entries.append({entry.name, std::nullopt});
            continue;
        }
        WorkspaceFile file{entry.name,   WorkspaceFile::Personal{person, folder},
                           std::nullopt, std::nullopt,
                           false,        entry.size};
        entries.append({entry.name, BrowserFile::workspace(std::move(file))});
    }
    co_return entries;
}

QCoro::Task<> FileListingViewModel::load(std::stop_token stop) {
    const std::optional<QString> name = person();
    if (!m_store || !m_store->session() || !name)
        co_return;
    QPointer<FileListingViewModel> self(this);
    // The session, team, key and folder are copied before the first await, because the members may
    // change while a reply is pending.
    const AccountSession session = *m_store->session();
    APIClient& api = m_store->api();
    const std::optional<Team> team = areaTeam();
    const QUuid request = QUuid::createUuid();
    m_request = request;
    m_loaded.reset();
    m_failure.reset();
    m_expired = false;
    m_loading = true;
    const QStringList key = listing();
    const QStringList folder = m_folder;
    const bool searching = !m_search.isEmpty();
    // The searches append to m_matches as replies arrive, so matches of an earlier run would
    // otherwise appear twice.
    if (searching)
        m_matches.clear();
    rebuild();
    std::exception_ptr failure;
    try {
        // Without this branch a missing team would look like the personal area below and list the
        // person's own files.
        if (!m_team.isEmpty() && !team) {
            // The team left the store: the browser no longer shows this listing.
        } else if (!searching) {
            const QList<Entry> entries = co_await list(api, session, team, *name, folder, stop);
            if (self && self->current(request, stop, session.id())) {
                self->m_loaded = key;
                // The whole map is replaced, which drops the children of tree folders too. Folders
                // left expanded would at once be fetched again by rebuild, so they are closed as
                // well.
                self->m_entries = {{joined(folder), entries}};
                self->m_expanded.clear();
            }
        } else if (team) {
            co_await searchTeam(api, session, *team, stop, request);
        } else {
            co_await searchPersonal(api, session, *name, stop, request);
        }
    } catch (...) {
        // Held until self has been checked, as showing the failure touches members.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure && current(request, stop, session.id()))
        showFailure(failure);
    // Only the id is compared, not current(): a stopped load without a successor must still clear
    // the flag, or the listing would stay loading. With a newer load the ids differ and the flag
    // remains set.
    if (m_request == request)
        m_loading = false;
    rebuild();
}

QCoro::Task<> FileListingViewModel::searchPersonal(APIClient& api, AccountSession session,
                                                   QString person, std::stop_token stop,
                                                   QUuid request) {
    QPointer<FileListingViewModel> self(this);
    const QStringList key = listing();
    QSet<QString> used;
    QMap<QString, QString> query{{QStringLiteral("recursive"), QStringLiteral("1")}};
    while (true) {
        QStringList path{QStringLiteral("humans"), person, QStringLiteral("files")};
        const FilePage page = co_await api.controller<FilePage>(session, path, query, stop);
        // A stale search leaves without setting m_loaded, so the same key can be searched again.
        if (!self || !self->current(request, stop, session.id()))
            break;
        for (const FilePage::Item& item : page.entries)
            if (const std::optional<WorkspaceFile> file = item.file(person))
                self->m_matches.append(BrowserFile::workspace(*file));
        self->rebuild();
        const QString next = page.nextKey.value_or(QString());
        // A cursor seen before ends the search, or a repeating server reply would loop forever.
        // Cursors A, B, A stop it after the third page.
        if (next.isEmpty() || used.contains(next)) {
            self->m_loaded = key;
            break;
        }
        used.insert(next);
        query.insert(QStringLiteral("cursor"), next);
    }
}

QCoro::Task<> FileListingViewModel::searchTeam(APIClient& api, AccountSession session, Team team,
                                               std::stop_token stop, QUuid request) {
    QPointer<FileListingViewModel> self(this);
    const QStringList key = listing();
    // A search cancelled within this delay sends no request, because the loop condition checks
    // current() first.
    co_await QCoro::sleepFor(std::chrono::milliseconds(350));
    // Folders still to read, starting at the area's root whatever folder is open. The last one
    // added is taken first: if the root holds a and b, then b and all below it are read before a.
    QList<QStringList> walk{QStringList()};
    while (self && self->current(request, stop, session.id()) && !walk.isEmpty()) {
        const QStringList folder = walk.takeLast();
        const QList<TeamFile> files = co_await api.teamFiles(session, team, folder, stop);
        if (!self || !self->current(request, stop, session.id()))
            break;
        for (const TeamFile& file : files) {
            if (file.directory)
                walk.append(file.components);
            else
                self->m_matches.append(BrowserFile::team(file));
        }
        // Set only once no folder remains, so a walk cut short does not count as loaded.
        if (walk.isEmpty())
            self->m_loaded = key;
        self->rebuild();
    }
}

QCoro::Task<> FileListingViewModel::loadChild(QString path, std::stop_token stop) {
    if (!m_store || !m_store->session())
        co_return;
    QPointer<FileListingViewModel> self(this);
    std::optional<QList<Entry>> entries;
    Failure failure =
        co_await attempt(list(m_store->api(), *m_store->session(), areaTeam(),
                              person().value_or(QString()), path.split(QLatin1Char('/')), stop),
                         entries);
    // Must come before the removal below: rebuild has already erased a stopped child, and the same
    // path may since have a new stop source, which has to stay.
    if (!self || stop.stop_requested())
        co_return;
    m_children.remove(path);
    if (failure) {
        // Left expanded without entries, the folder would count as waiting in the rebuild below,
        // and a failing load would start over without end.
        m_expanded.remove(path);
        showFailure(failure);
    } else {
        m_entries.insert(path, *entries);
    }
    rebuild();
}

void FileListingViewModel::showFailure(const std::exception_ptr& error) {
    // In a team area an unauthorized reply sets the expired flag and drops the files shown, with
    // no message. In the personal area it is reported like other errors.
    if (const auto refusal = errorAs<APIError>(error);
        refusal && refusal->isUnauthorized() && !m_team.isEmpty()) {
        m_expired = true;
        m_entries.clear();
        m_matches.clear();
        return;
    }
    m_failure = connectionMessage(error);
}

FileListingRow FileListingViewModel::fileRow(const BrowserFile& file, const QString& key) const {
    FileListingRow row;
    row.key = key;
    row.kind = FileListingRow::Kind::File;
    row.name = file.displayName();
    row.symbol = m_team.isEmpty() ? QStringLiteral("paperclip") : QStringLiteral("link");
    row.file = file;
    return row;
}

// Flattens the folder map into rows, each open folder followed by its content one level deeper. If
// a is open at the root and holds x.txt, the rows are d:a at depth 0 and f:a/x.txt at depth 1. The
// key prefix keeps a folder's row apart from its progress or empty row, which share its path. Open
// folders without entries are collected in waiting.
void FileListingViewModel::addRows(QList<FileListingRow>& rows, const QStringList& path, int depth,
                                   QSet<QString>& waiting) const {
    const QString parent = joined(path);
    const QString prefix = parent.isEmpty() ? QString() : parent + QLatin1Char('/');
    for (const Entry& entry : m_entries.value(parent)) {
        if (entry.file) {
            FileListingRow row = fileRow(*entry.file, QStringLiteral("f:") + prefix + entry.name);
            row.depth = depth;
            rows.append(row);
            continue;
        }
        const QString child = prefix + entry.name;
        const bool open = m_tree && m_expanded.contains(child);
        FileListingRow row;
        row.key = QStringLiteral("d:") + child;
        row.kind = FileListingRow::Kind::Folder;
        row.name = entry.name;
        row.symbol = open ? QStringLiteral("folder.fill") : QStringLiteral("folder");
        row.depth = depth;
        row.path = child;
        rows.append(row);
        if (!open)
            continue;
        const auto known = m_entries.constFind(child);
        // A missing entry means not loaded yet, while an empty list means loaded with nothing
        // inside.
        if (known == m_entries.cend()) {
            waiting.insert(child);
            rows.append({QStringLiteral("l:") + child,
                         FileListingRow::Kind::Loading,
                         {},
                         {},
                         depth + 1,
                         child,
                         {},
                         {}});
        } else if (known->isEmpty()) {
            rows.append({QStringLiteral("e:") + child,
                         FileListingRow::Kind::Empty,
                         QStringLiteral("此目录为空"),
                         {},
                         depth + 1,
                         child,
                         {},
                         {}});
        } else {
            addRows(rows, path + QStringList{entry.name}, depth + 1, waiting);
        }
    }
}

void FileListingViewModel::rebuild() {
    QList<FileListingRow> rows;
    QSet<QString> waiting;
    if (searching()) {
        const QList<BrowserFile> found = results();
        for (qsizetype at = 0; at < found.size(); ++at) {
            // Search rows are keyed by position, so s:0 can be a different file once the search
            // words change.
            FileListingRow row = fileRow(found.at(at), QStringLiteral("s:%1").arg(at));
            row.source = found.at(at).source();
            rows.append(row);
        }
    } else {
        addRows(rows, m_folder, 0, waiting);
    }
    // A child load lives as long as its folder shows the progress row.
    for (auto child = m_children.begin(); child != m_children.end();) {
        if (waiting.contains(child.key())) {
            ++child;
            continue;
        }
        // Erasing a stop source does not stop its tokens, so the request has to come first. During
        // a search nothing waits, and all child loads end here.
        child->request_stop();
        child = m_children.erase(child);
    }
    for (const QString& path : std::as_const(waiting)) {
        if (m_children.contains(path))
            continue;
        // Entered in the map before the load starts, so that a further rebuild finds the path and
        // does not load the folder twice.
        std::stop_source& source = m_children[path];
        m_running.start(loadChild(path, source.get_token()));
    }
    m_rows.apply(std::move(rows));
    emit changed();
}
