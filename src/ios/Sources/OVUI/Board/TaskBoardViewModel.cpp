/*
 * Turns the store's filter and tasks into the flat list of rows the board shows, and into the
 * texts and check marks of its menus. Search and menu choices are written to the store through
 * `changeFilter`, and the store's signals lead back to `boardChanged` and `update`. `update`
 * rebuilds the full list from the store, the inbox items and the collapsed sections, and the row
 * model applies it by key. The project menu works by position in `m_projects`, which the same
 * rebuild refreshes.
 */
#include "Board/TaskBoardViewModel.h"

#include "Shell/InboxPanelViewModel.h"
#include "Store/AppStore.h"

using namespace Qt::StringLiterals;

TaskBoardViewModel::TaskBoardViewModel(QObject* parent) : QObject(parent) {}

void TaskBoardViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // Data signals go straight to `update`; the filter's signal takes the way through
    // `boardChanged`, which may open the sections first.
    m_storeSignals.watch(
        store,
        {&AppStore::tasksChanged, &AppStore::taskIndexChanged, &AppStore::projectsChanged,
         &AppStore::matrixChanged, &AppStore::readOnlyChanged, &AppStore::loadingChanged,
         &AppStore::boardErrorChanged, &AppStore::reversedChanged, &AppStore::taskProgressChanged},
        this, &TaskBoardViewModel::update);
    m_boardSignals.watch(store, {&AppStore::boardChanged}, this, &TaskBoardViewModel::boardChanged);
    // Makes the `boardChanged` call below a first look, so a new store's filter is not taken for a
    // change and the collapsed sections stay.
    m_filter.reset();
    m_rows.setOwners(store, this);
    emit storeChanged();
    boardChanged();
}

void TaskBoardViewModel::setItems(const QVariant& items) {
    QList<InboxItem> list = InboxPanelViewModel::fromVariant(items);
    if (list == m_items)
        return;
    m_items = std::move(list);
    emit itemsChanged();
    update();
}

QString TaskBoardViewModel::search() const {
    return m_store ? m_store->board().search() : QString();
}

// Without a store `search` is empty and `changeFilter` returns early, so the text is dropped.
void TaskBoardViewModel::setSearch(const QString& text) {
    if (text != search())
        changeFilter([&](TaskBoardFilter& filter) { filter.setSearch(text); });
}

bool TaskBoardViewModel::byProject() const {
    return m_store && m_store->board().byProject;
}

QString TaskBoardViewModel::viewTitle() const {
    return byProject() ? u"项目"_s : u"状态"_s;
}

QStringList TaskBoardViewModel::viewOptions() {
    return {u"按状态"_s, u"按项目"_s, u"反转顺序"_s};
}

// Follows the order of `viewOptions`. The first two exclude each other; the reversal is
// independent of them.
QList<bool> TaskBoardViewModel::viewChecks() const {
    const bool reversed = m_store && m_store->reversed();
    return {!byProject(), byProject(), reversed};
}

QString TaskBoardViewModel::projectTitle() const {
    const std::optional<QString> selected =
        m_store ? m_store->board().selected : std::optional<QString>();
    if (!selected)
        return u"全部项目"_s;
    for (const TaskBoardListing::Group& group : m_projects)
        if (group.id == *selected)
            return group.title;
    // Reached when a project is chosen but its id is not among the listing's projects.
    // `projectChecks` then has no entry checked.
    return u"项目已不可用"_s;
}

QStringList TaskBoardViewModel::projectOptions() const {
    QStringList options{u"全部项目"_s};
    for (const TaskBoardListing::Group& group : m_projects)
        options.append(group.title);
    return options;
}

QList<bool> TaskBoardViewModel::projectChecks() const {
    const std::optional<QString> selected =
        m_store ? m_store->board().selected : std::optional<QString>();
    QList<bool> checks{!selected};
    for (const TaskBoardListing::Group& group : m_projects)
        checks.append(selected == group.id);
    return checks;
}

QString TaskBoardViewModel::orderTitle() const {
    return rawValue(m_store ? m_store->board().order : TaskBoardFilter::Order::Newest);
}

QStringList TaskBoardViewModel::orderOptions() {
    return TaskBoardFilter::orderTexts();
}

QList<bool> TaskBoardViewModel::orderChecks() const {
    const TaskBoardFilter::Order chosen =
        m_store ? m_store->board().order : TaskBoardFilter::Order::Newest;
    QList<bool> checks;
    for (const TaskBoardFilter::Order order : TaskBoardFilter::allOrders())
        checks.append(order == chosen);
    return checks;
}

bool TaskBoardViewModel::loading() const {
    return m_store && m_store->loading();
}

// Applies the change to a copy and hands the whole filter back, so the store sees one finished
// change. The function runs before this returns, which is why callers may capture their locals by
// reference.
void TaskBoardViewModel::changeFilter(const std::function<void(TaskBoardFilter&)>& change) {
    if (!m_store)
        return;
    TaskBoardFilter filter = m_store->board();
    change(filter);
    m_store->setBoard(std::move(filter));
}

void TaskBoardViewModel::chooseView(int option) {
    // The reversal is a setting of the store beside the filter, so it is toggled here and does not
    // open collapsed sections.
    if (option == 2) {
        if (m_store)
            m_store->setReversed(!m_store->reversed());
        return;
    }
    if (option == 0 || option == 1)
        changeFilter([&](TaskBoardFilter& filter) { filter.byProject = option == 1; });
}

void TaskBoardViewModel::chooseProject(int option) {
    // The option equal to the size is valid because entry 0 stands for all projects: with 2
    // projects, options 0 to 2 are accepted and option 2 picks the project at index 1.
    if (option < 0 || option > m_projects.size())
        return;
    const std::optional<QString> selected =
        option == 0 ? std::nullopt : std::optional(m_projects.at(option - 1).id);
    changeFilter([&](TaskBoardFilter& filter) { filter.selected = selected; });
}

void TaskBoardViewModel::chooseOrder(int option) {
    if (const std::optional<TaskBoardFilter::Order> order = TaskBoardFilter::orderAt(option))
        changeFilter([&](TaskBoardFilter& filter) { filter.order = *order; });
}

void TaskBoardViewModel::toggle(const QString& group) {
    // `remove` tells whether the group was there, so one call both tests and opens it; otherwise
    // the group is added as collapsed.
    if (!m_collapsed.remove(group))
        m_collapsed.insert(group);
    // Rows of a collapsed section are left out of the list, not hidden, so it has to be built
    // again.
    update();
}

void TaskBoardViewModel::open(const QString& task) {
    if (!m_store)
        return;
    m_store->push(Route::task(task));
}

void TaskBoardViewModel::refresh() {
    if (m_store && !m_store->loading())
        PullRefresh::start(m_store);
}

// "agent:example" gives "agent"; a text without a colon comes back whole.
QString TaskBoardViewModel::assigneeName(const QString& assignee) {
    return assignee.section(u':', 0, 0);
}

// Pending, cancelled and unknown stages share the muted colour. They are listed instead of caught
// by a default, so a compiler can point out a stage added later.
QString TaskBoardViewModel::statusColor(const QString& status) {
    switch (TaskStage::fromStatus(status).value()) {
    case TaskStage::Active:
        return u"running"_s;
    case TaskStage::Review:
        return u"waiting"_s;
    case TaskStage::Completed:
        return u"success"_s;
    case TaskStage::Blocked:
        return u"danger"_s;
    case TaskStage::Pending:
    case TaskStage::Cancelled:
    case TaskStage::Unknown:
        break;
    }
    return u"muted"_s;
}

void TaskBoardViewModel::boardChanged() {
    // Holds just the filter parts whose change opens the sections. The order is not among them, so
    // sorting anew keeps what is collapsed.
    const FilterKey now = m_store ? FilterKey{m_store->board().search(), m_store->board().byProject,
                                              m_store->board().selected}
                                  : FilterKey{};
    // Not on the first look: the board opens with its sections as they are.
    if (m_filter && *m_filter != now)
        m_collapsed.clear();
    m_filter = now;
    update();
}

// Needs a store; `update` calls it only inside its own check for one.
TaskBoardRow TaskBoardViewModel::taskRow(const QString& group, const BoardTask& task) const {
    TaskBoardRow row;
    // The group is part of the key, so a task listed in two groups gets two distinct rows: task 7
    // gives "task:a|7" and "task:b|7".
    row.key = u"task:"_s + group + u'|' + task.id;
    row.groupID = group;
    row.title = task.title;
    row.taskKey = task.id;
    row.statusLabel = TaskStage::label(task.status);
    row.statusColor = statusColor(task.status);
    // A task without an entry keeps its progress and step texts empty.
    if (const auto progress = m_store->taskProgress().constFind(task.id);
        progress != m_store->taskProgress().cend()) {
        row.progress = QString::number(progress->completed) + u" / "_s +
                       QString::number(progress->total) + u" 个节点完成"_s;
        row.step = progress->step(task.status).value_or(QString());
    }
    row.projectTitle = task.projectTitle;
    row.assignee = assigneeName(task.assignee);
    return row;
}

// Builds the list from scratch, with the top row present even without a store. Anything that
// changes what a row shows has to end here.
void TaskBoardViewModel::update() {
    TaskBoardRow top;
    top.kind = TaskBoardRow::Kind::Top;
    top.key = u"top"_s;
    top.items = m_items;
    QList<TaskBoardRow> rows;
    QString empty;
    if (m_store) {
        const TaskBoardFilter& filter = m_store->board();
        const TaskBoardListing listing(filter, m_store->tasks(), m_store->taskIndex(),
                                       m_store->projects(), m_store->matrix().rooms,
                                       m_store->readOnly());
        // Kept for the project menu, whose options are positions in this list.
        m_projects = listing.projects;
        // A chosen project shows its rows alone, without a header to fold them under.
        const bool headers = !(filter.byProject && filter.selected);
        for (const TaskBoardListing::Group& group : listing.groups) {
            // Without headers the collapsed state is ignored, as there would be no way to open the
            // section again.
            const bool collapsed = headers && m_collapsed.contains(group.id);
            if (headers) {
                TaskBoardRow header;
                header.kind = TaskBoardRow::Kind::Header;
                header.key = u"group:"_s + group.id;
                header.groupID = group.id;
                // Counts the group's tasks whether or not they are shown: a group "A" with 3 tasks
                // reads "A   3" when collapsed too.
                header.title = group.title + u"   "_s + QString::number(group.rows.size());
                header.collapsed = collapsed;
                rows.append(header);
            }
            if (collapsed)
                continue;
            QList<BoardTask> tasks = group.rows;
            // Reverses the tasks within each section, on a copy; the sections keep their order.
            if (m_store->reversed())
                std::reverse(tasks.begin(), tasks.end());
            for (const BoardTask& task : std::as_const(tasks))
                rows.append(taskRow(group.id, task));
        }
        // The first matching reason wins: an error goes before loading, and loading counts only
        // while the store has no tasks, so a refresh over existing tasks does not show the loading
        // text. A search is named before a chosen project.
        if (listing.groups.isEmpty()) {
            if (m_store->boardError())
                empty = *m_store->boardError();
            else if (m_store->loading() && m_store->tasks().isEmpty())
                empty = u"加载中…"_s;
            else if (!filter.search().trimmed().isEmpty())
                empty = u"暂无匹配任务"_s;
            else if (filter.byProject && filter.selected)
                empty = u"该项目暂无任务"_s;
            else
                empty = u"暂无任务"_s;
        }
    } else {
        m_projects.clear();
    }
    m_emptyMessage = empty;
    top.title = empty;
    // Added last because its title, the empty text, is known only after the listing has been read.
    rows.prepend(top);
    // The rows are in place before `changed` is emitted, so a handler sees the list and the empty
    // text in step.
    m_rows.apply(std::move(rows));
    emit changed();
}
