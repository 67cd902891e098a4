/*
 * Loads the files of the board tasks one after another and presents them as rows on three levels:
 * projects, the tasks of a project, and the files of a task. The selection lives in the store, so
 * a choice is written there, and the store's signals lead back to `update()`. That compares the
 * load key, starts a new load when it differs, and rebuilds the rows in either case. `m_key` is
 * the key last started and `m_loaded` the key last finished; `m_entries` fills up in between. A
 * load may outlive the key, the session or this object, so it checks them after its waits.
 */
#include "Files/ArtifactsViewModel.h"

#include "Errors/Attempt.h"
#include "Files/FileBrowserViewModel.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"
#include "Tasks/TaskEvent.h"
#include "Text/FileNames.h"
#include "JSON/APIError.h"

ArtifactRows::ArtifactRows(ArtifactsViewModel* artifacts)
    : KeyedListModel(artifacts), m_artifacts(artifacts) {}

QVariant ArtifactRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ArtifactRow& row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return int(row.kind);
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case IconRole:
        return row.icon;
    case IdRole:
        return row.id;
    case FileRole:
        return QVariant::fromValue(row.file);
    case OriginRole:
        return row.origin;
    case TargetRole:
        return QVariant::fromValue(row.target);
    case ArtifactsRole:
        // This role and the store's are the same for every row; they give a delegate access to the
        // view model and the store.
        return QVariant::fromValue(m_artifacts);
    case StoreRole:
        return QVariant::fromValue(m_artifacts->store());
    default:
        return {};
    }
}

QHash<int, QByteArray> ArtifactRows::roleNames() const {
    return {{KindRole, "kind"},     {TitleRole, "title"},   {SubtitleRole, "subtitle"},
            {IconRole, "icon"},     {IdRole, "rowID"},      {FileRole, "file"},
            {OriginRole, "origin"}, {TargetRole, "target"}, {ArtifactsRole, "artifacts"},
            {StoreRole, "store"}};
}

ArtifactsViewModel::ArtifactsViewModel(QObject* parent) : QObject(parent), m_rows(this) {}

ArtifactsViewModel::~ArtifactsViewModel() {
    // The load may be suspended in a request at this point. The stop tells it to end, and its own
    // guarded pointer keeps it from touching this object afterwards.
    m_load.request_stop();
}

void ArtifactsViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(
        store,
        {&AppStore::tasksChanged, &AppStore::teamsChanged, &AppStore::taskIndexChanged,
         &AppStore::projectsChanged, &AppStore::matrixChanged, &AppStore::loadingChanged,
         &AppStore::boardErrorChanged, &AppStore::artifactsChanged, &AppStore::sessionChanged},
        this, &ArtifactsViewModel::update);
    emit storeChanged();
    update();
}

QList<BoardTask> ArtifactsViewModel::tasks() const {
    return m_store ? Artifacts::tasks(m_store->tasks(), m_store->artifacts().team)
                   : QList<BoardTask>();
}

void ArtifactsViewModel::setShown(bool shown) {
    if (m_shown == shown)
        return;
    m_shown = shown;
    // Forgetting `m_key` makes the next showing call `load()` again. A load that had finished is
    // recognised there by `m_loaded` and returns at once, while one that was cut off starts over.
    if (!shown) {
        m_load.request_stop();
        m_key.reset();
    }
    update();
}

void ArtifactsViewModel::update() {
    const QList<Artifacts::Revision> key = Artifacts::revision(tasks(), m_retry);
    // Many of the watched signals leave the tasks as they were. Comparing keys keeps those from
    // restarting the requests, while the rows are still rebuilt below.
    if (m_store && m_shown && key != m_key) {
        m_key = key;
        m_load.request_stop();
        // A stop source cannot be reset once stopped, so the new load needs a fresh one or it
        // would end at its first check.
        m_load = std::stop_source();
        m_running.start(load(m_load.get_token()));
    }
    rebuild();
}

void ArtifactsViewModel::select(const std::function<void(ArtifactSelection&)>& change) {
    if (!m_store)
        return;
    // Changes a copy and hands it back whole, so the store gets one finished selection even when
    // `change` sets several members.
    ArtifactSelection selection = m_store->artifacts();
    change(selection);
    m_store->setArtifacts(std::move(selection));
}

// Makes up to three requests in turn and gathers what they yield, so an entry can hold files and
// an error at once. The session, task and token are taken by value because they must last across
// the waits; `api` is a reference and has to outlive the call.
QCoro::Task<Artifacts::Entry> ArtifactsViewModel::read(APIClient& api, AccountSession session,
                                                       BoardTask task, std::stop_token stop) {
    QList<Artifact> artifacts;
    QStringList errors;
    QList<TaskNode> nodes;
    std::optional<JSONObject> meta;
    const QString files = QStringLiteral("files");
    const QString metadata = QStringLiteral("meta");
    std::optional<ArtifactList> list;
    if (const Failure failure = co_await attempt(
            api.detail<ArtifactList>(session, task, files, std::nullopt, stop), list))
        errors.append(QStringLiteral("文件目录 · ") + connectionMessage(failure));
    else
        artifacts = list->files.value_or(QList<Artifact>());
    // The empty entry returned on a stop is not a result: `load()` tests the same token after the
    // wait and discards it.
    if (stop.stop_requested())
        co_return Artifacts::Entry();
    std::optional<TaskSnapshot> snapshot;
    if (const Failure failure = co_await attempt(
            api.detail<TaskSnapshot>(session, task, std::nullopt, std::nullopt, stop), snapshot)) {
        errors.append(QStringLiteral("交付清单 · ") + connectionMessage(failure));
    } else if (snapshot->task.matches(task)) {
        artifacts += snapshot->task.artifacts.value_or(QList<Artifact>());
        nodes = snapshot->task.nodes.value_or(QList<TaskNode>());
    } else {
        errors.append(QStringLiteral("交付清单 · ") +
                      connectionMessage(std::make_exception_ptr(APIError::invalidResponse())));
    }
    if (stop.stop_requested())
        co_return Artifacts::Entry();
    // Without the metadata the entry only lacks its date and result path.
    co_await attempt(api.detail<JSONObject>(session, task, metadata, std::nullopt, stop), meta);
    const JSONObject members = meta.value_or(JSONObject());
    const auto member = [&](const char* name) -> std::optional<JSONValue> {
        const auto found = members.constFind(QString::fromLatin1(name));
        return found != members.cend() ? std::optional<JSONValue>(*found) : std::nullopt;
    };
    const std::optional<JSONValue> result = member("result_path");
    const std::optional<QString> resultPath = result ? result->string() : std::nullopt;
    Artifacts::Entry entry;
    // The file list and the snapshot often name the same artifact: it is listed once.
    for (const WorkspaceFile& file : task.outputFiles(artifacts, resultPath))
        if (!entry.files.contains(file))
            entry.files.append(file);
    entry.date = TaskEvent::readDate(member("completed_at"));
    // Covers a completion date that cannot be read as well as one that is missing.
    if (!entry.date)
        entry.date = TaskEvent::readDate(member("created_at"));
    // When both the file list and the snapshot fail, the error has two lines, the file list's
    // first.
    if (!errors.isEmpty())
        entry.error = errors.join(QLatin1Char('\n'));
    entry.origins = ArtifactOrigins{nodes};
    co_return entry;
}

// Reads each task in turn and publishes its entry as soon as it is there, so the list fills in
// board order. With three tasks, the first can show its files while the other two still read as
// loading.
QCoro::Task<> ArtifactsViewModel::load(std::stop_token stop) {
    const QList<Artifacts::Revision> key = Artifacts::revision(tasks(), m_retry);
    if (!m_store || !m_store->session() || m_loaded == key)
        co_return;
    // Members can be used after a wait only while this pointer is set, which is why it comes first
    // in each check below.
    QPointer<ArtifactsViewModel> self(this);
    // Cleared before the entries, so a load that is cut off is not taken for a finished one later.
    m_loaded.reset();
    m_entries.clear();
    // Shows the tasks as loading right away, before the first answer.
    rebuild();
    // The store's list can change during a wait. The loop runs over this copy, which matches the
    // `key` computed above.
    const QList<BoardTask> board = tasks();
    APIClient& api = m_store->api();
    const AccountSession session = *m_store->session();
    for (const BoardTask& task : board) {
        if (!self || stop.stop_requested())
            co_return;
        const Artifacts::Entry entry = co_await read(api, session, task, stop);
        // Checked again after the wait, since the object may be gone or a newer load may have
        // taken over while the request ran.
        if (!self || stop.stop_requested())
            co_return;
        // An answer fetched for one account must not be filed under another, so a changed or ended
        // session ends the load.
        if (!m_store || !m_store->session() || m_store->session()->id() != session.id())
            co_return;
        m_entries.insert(task.id, entry);
        rebuild();
    }
    if (!self || stop.stop_requested())
        co_return;
    // Reached only after every task was read, which makes `m_loaded` stand for a complete set of
    // entries, failed ones included.
    m_loaded = key;
    emit changed();
}

QString ArtifactsViewModel::level() const {
    if (!m_store)
        return QStringLiteral("all");
    const ArtifactSelection& selection = m_store->artifacts();
    // The innermost choice wins: a selected task gives its id even though its project is selected
    // too.
    return selection.task.value_or(selection.project.value_or(QStringLiteral("all")));
}

QString ArtifactsViewModel::teamLabel() const {
    const QString team = m_store ? m_store->artifacts().team : QString();
    if (m_store)
        for (const Team& known : m_store->teams())
            if (known.name == team)
                return FileBrowserViewModel::title(known);
    // A selected team that the store does not list is shown by its plain name.
    return team.isEmpty() ? QStringLiteral("全部团队") : team;
}

QStringList ArtifactsViewModel::teamOptions() const {
    // Entry 0 stands for all teams, so the store's team n is at n + 1; `chooseTeam` relies on that
    // shift.
    QStringList options{QStringLiteral("全部团队")};
    if (m_store)
        for (const Team& team : m_store->teams())
            options.append(FileBrowserViewModel::title(team));
    return options;
}

QString ArtifactsViewModel::typeLabel() const {
    return m_store ? m_store->artifacts().format.label() : QStringLiteral("全部类型");
}

QStringList ArtifactsViewModel::typeOptions() const {
    QStringList options{QStringLiteral("全部类型")};
    for (ArtifactKind kind : allArtifactKinds())
        options.append(rawValue(kind));
    // The extension entry comes last and only when a loaded file has an extension, which puts it
    // one past the kinds, where `chooseType` looks for it.
    if (!extensionOptions().isEmpty())
        options.append(QStringLiteral("按扩展名"));
    return options;
}

QStringList ArtifactsViewModel::extensionOptions() const {
    QStringList options;
    // Upper case is for display only. The order stays that of `Artifacts::extensions`, so an index
    // here picks the matching lower-case one in `chooseExtension`.
    for (const QString& extension : Artifacts::extensions(tasks(), m_entries))
        options.append(extension.toUpper());
    return options;
}

QString ArtifactsViewModel::orderLabel() const {
    return rawValue(m_store ? m_store->artifacts().order : TaskBoardFilter::Order::Newest);
}

QStringList ArtifactsViewModel::orderOptions() {
    return TaskBoardFilter::orderTexts();
}

bool ArtifactsViewModel::crumbsShown() const {
    return m_store && m_store->artifacts().project;
}

QString ArtifactsViewModel::projectCrumb() const {
    if (!m_store || !m_store->artifacts().project)
        return QString();
    for (const TaskBoardListing::Group& group : groups())
        if (group.id == *m_store->artifacts().project)
            return group.title;
    // Used when the selected project is not among the current groups.
    return QStringLiteral("所属项目");
}

bool ArtifactsViewModel::taskShown() const {
    return m_store && m_store->artifacts().task;
}

void ArtifactsViewModel::chooseTeam(int index) {
    // An index equal to the team count is valid because entry 0 is not a team: with two teams, 0
    // to 2 are accepted and 2 reads team 1.
    if (!m_store || index < 0 || index > m_store->teams().size())
        return;
    const QString team = index == 0 ? QString() : m_store->teams().at(index - 1).name;
    select([&](ArtifactSelection& selection) { selection.chooseTeam(team); });
}

// Returns true when the choice still needs an extension, leaving the selection as it is. With four
// kinds, 0 clears the format, 1 to 4 set a kind and 5 returns true. A negative index clears the
// format as well.
bool ArtifactsViewModel::chooseType(int index) {
    const QList<ArtifactKind> kinds = allArtifactKinds();
    if (index > kinds.size())
        return true;
    select([&](ArtifactSelection& selection) {
        selection.format = index <= 0
                               ? ArtifactFilter()
                               : ArtifactFilter{ArtifactFilter::Category{kinds.at(index - 1)}};
    });
    return false;
}

void ArtifactsViewModel::chooseExtension(int index) {
    // Computed afresh, and it may be shorter than the list the index was picked from, so the range
    // is checked against this one.
    const QStringList extensions = Artifacts::extensions(tasks(), m_entries);
    if (index < 0 || index >= extensions.size())
        return;
    select([&](ArtifactSelection& selection) {
        selection.format = ArtifactFilter{ArtifactFilter::Suffix{extensions.at(index)}};
    });
}

void ArtifactsViewModel::chooseOrder(int index) {
    if (const std::optional<TaskBoardFilter::Order> order = TaskBoardFilter::orderAt(index))
        select([&](ArtifactSelection& selection) { selection.order = *order; });
}

void ArtifactsViewModel::reload() {
    // The counter is part of each task's revision, so the key differs even when no task changed.
    // On a hidden screen the new load waits until it is shown.
    ++m_retry;
    update();
}

void ArtifactsViewModel::openGroup(const QString& id) {
    select([&](ArtifactSelection& selection) { selection.openProject(id); });
}

void ArtifactsViewModel::openTask(const QString& id) {
    select([&](ArtifactSelection& selection) { selection.openTask(id); });
}

void ArtifactsViewModel::openDetail(const QString& id) {
    if (!m_store)
        return;
    m_store->push(Route::task(id));
}

void ArtifactsViewModel::showAll() {
    select([](ArtifactSelection& selection) { selection.showAll(); });
}

void ArtifactsViewModel::showProject() {
    select([](ArtifactSelection& selection) { selection.showProject(); });
}

QList<TaskBoardListing::Group> ArtifactsViewModel::groups() const {
    if (!m_store)
        return {};
    // The board's own listing does the grouping and gets this screen's team tasks and order; the
    // format is applied to its groups afterwards.
    TaskBoardFilter filter;
    filter.byProject = true;
    filter.order = m_store->artifacts().order;
    const TaskBoardListing listing(filter, tasks(), m_store->taskIndex(), m_store->projects(),
                                   m_store->matrix().rooms, {});
    return Artifacts::groups(listing.groups, m_entries, m_store->artifacts());
}

// Needs a store, which `rows()` has checked before it calls this.
void ArtifactsViewModel::addOutputs(QList<ArtifactRow>& rows, const BoardTask& task) const {
    const ArtifactSelection& selection = m_store->artifacts();
    rows.append({QStringLiteral("header"),
                 ArtifactRow::Kind::Header,
                 task.title,
                 QStringLiteral("查看任务详情"),
                 QStringLiteral("list.bullet.rectangle"),
                 task.id,
                 {},
                 {},
                 {}});
    const auto entry = m_entries.constFind(task.id);
    const bool loaded = entry != m_entries.cend();
    // The progress or failure row stands above the files and does not replace them: declared files
    // show during loading, and files that were found show beside an error.
    if (!loaded)
        rows.append(
            {QStringLiteral("progress"), ArtifactRow::Kind::Progress, {}, {}, {}, {}, {}, {}, {}});
    else if (entry->error)
        rows.append({QStringLiteral("failure"),
                     ArtifactRow::Kind::Failure,
                     *entry->error,
                     {},
                     {},
                     {},
                     {},
                     {},
                     {}});
    const QList<WorkspaceFile> files = Artifacts::files(task, m_entries, selection);
    for (qsizetype at = 0; at < files.size(); ++at) {
        const WorkspaceFile& file = files.at(at);
        ArtifactRow row;
        // The position keeps keys apart when two files share a name: "file:0:a.pdf" and
        // "file:1:a.pdf".
        row.key = QStringLiteral("file:%1:").arg(at) + file.name;
        row.kind = ArtifactRow::Kind::File;
        row.title = FileNames::shown(file.name);
        row.file = BrowserFile::workspace(file);
        // Where a file came from is known only from the loaded nodes, so declared files have
        // neither an origin nor a valid target yet.
        if (loaded) {
            row.origin = entry->origins.title(file).value_or(QString());
            row.target = entry->origins.target(file, task).value_or(ArtifactTarget());
        }
        rows.append(row);
    }
}

// The selection picks the level: no project lists the groups, a project without a task lists its
// tasks, and both together list the task's files. A level with nothing to show gets the single
// empty row.
QList<ArtifactRow> ArtifactsViewModel::rows() const {
    if (!m_store)
        return {};
    const ArtifactSelection& selection = m_store->artifacts();
    const QList<TaskBoardListing::Group> shown = groups();
    const ArtifactRow empty{QStringLiteral("empty"),
                            ArtifactRow::Kind::Empty,
                            Artifacts::empty(m_store->boardError(), m_store->loading(),
                                             tasks().isEmpty(), selection.format),
                            {},
                            {},
                            {},
                            {},
                            {},
                            {}};
    QList<ArtifactRow> rows;
    if (!selection.project) {
        if (shown.isEmpty())
            rows.append(empty);
        for (const TaskBoardListing::Group& group : shown)
            rows.append({QStringLiteral("group:") + group.id,
                         ArtifactRow::Kind::Group,
                         group.title,
                         QString::number(group.rows.size()) + QStringLiteral(" 个任务"),
                         QStringLiteral("folder"),
                         group.id,
                         {},
                         {},
                         {}});
        return rows;
    }
    const auto group = std::find_if(shown.begin(), shown.end(), [&](const auto& candidate) {
        return candidate.id == *selection.project;
    });
    // The selected project's group is kept even when the format leaves it no rows, so its row list
    // needs its own test.
    if (group == shown.end() || group->rows.isEmpty())
        return {empty};
    if (!selection.task) {
        for (const BoardTask& task : Artifacts::sorted(group->rows, m_entries, selection.order))
            rows.append({QStringLiteral("task:") + task.id,
                         ArtifactRow::Kind::Task,
                         task.title,
                         Artifacts::detail(task, m_entries, selection),
                         QStringLiteral("doc.text"),
                         task.id,
                         {},
                         {},
                         {}});
        return rows;
    }
    // The task is looked for among the filtered rows, so a format that none of its loaded files
    // pass leads to the empty row below.
    for (const BoardTask& task : group->rows)
        if (task.id == *selection.task) {
            addOutputs(rows, task);
            return rows;
        }
    return {empty};
}

void ArtifactsViewModel::rebuild() {
    // The rows are applied before either signal, so handlers already see the new list.
    m_rows.apply(rows());
    emit changed();
    // Compared with the last level, because a rebuild also follows each loaded entry, and those
    // must not count as moving to another level.
    if (const QString now = level(); now != m_level) {
        m_level = now;
        emit levelChanged();
    }
}
