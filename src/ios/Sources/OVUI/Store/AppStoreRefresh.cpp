/*
 * Reloads the account's data from the server in a fixed order: profile, teams, managers, workers,
 * task index, projects with their workflows and attention items, then the archive. Results are
 * written as the steps finish, so the stop token and the session are tested again between them. A
 * failed step adds a line to the error list and the next one still runs, except that a 401 for the
 * profile expires the session and ends the refresh. refreshContinuously repeats the whole run with
 * a pause in between.
 */
#include "Store/AppStore.h"

#include "Errors/Attempt.h"

#include <QPointer>

#include <chrono>

namespace {

// Null for a failure that is not an HTTP reply, which makes the comparisons with 401 and 403 false
// for it.
std::optional<int> httpStatus(const std::exception_ptr& error) {
    const auto api = errorAs<APIError>(error);
    return api && api->kind() == APIError::Kind::Http ? std::optional(api->status()) : std::nullopt;
}

bool isForbidden(const std::exception_ptr& error) {
    return httpStatus(error) == 403;
}

QString boardMessage(const std::exception_ptr& error) {
    return isForbidden(error) ? QStringLiteral("没有查看任务的权限")
                              : QStringLiteral("任务加载失败，请刷新重试");
}

} // namespace

QCoro::Task<> AppStore::refresh(std::stop_token stop) {
    // A default token can never be stopped, so a call without one is tied to m_lifetime instead.
    if (!stop.stop_possible())
        stop = m_lifetime.get_token();
    if (!m_session || m_refreshing)
        co_return;
    const AccountSession session = *m_session;
    // Holds the session's id rather than a flag, so that end can tell its own run from another
    // session's.
    m_refreshing = session.id();
    setLoading(true);
    // The token is tested first because isCurrent reads the store, which may be gone after a stop.
    auto current = [&] { return !stop.stop_requested() && isCurrent(session.id()); };
    // A loop's refresh may resume after the store is gone (it stops its loops when it goes).
    const QPointer<AppStore> alive(this);
    // Every exit after the mark must pass through here, or m_refreshing stays set and later
    // refreshes return at once. A mark that now carries another session's id is left alone, along
    // with its loading state.
    auto end = [&] {
        if (alive && m_refreshing == session.id()) {
            m_refreshing.reset();
            setLoading(false);
        }
    };
    QStringList errors;
    std::optional<QString> board;

    std::optional<Profile> me;
    if (const auto failure = co_await attempt(m_api->me(session, stop), me)) {
        if (httpStatus(failure) == 401) {
            expire(session);
            end();
            co_return;
        }
        errors.append(QStringLiteral("账号：") + connectionMessage(failure));
    } else if (current()) {
        setProfile(me);
    }
    if (!current())
        co_return end();
    // Read from the stored profile, so if the profile request failed, the one from an earlier
    // refresh decides. Accounts at other levels get an empty manager list and skip that request.
    const bool managing = m_profile && m_profile->permissionLevel == 1;
    if (!managing)
        setManagers({});

    std::optional<TeamList> teams;
    const auto teamFailure = co_await attempt(m_api->teams(session, stop), teams);
    if (!current())
        co_return end();
    if (!teamFailure)
        setTeams(teams->teams.value_or(QList<Team>()));
    else {
        // Only a 403 empties the list; after other failures, such as a lost connection, the
        // previous teams stay visible.
        if (isForbidden(teamFailure))
            setTeams({});
        errors.append(QStringLiteral("团队：") + errorDescription(teamFailure));
    }

    if (managing) {
        std::optional<ManagerList> managers;
        const auto failure = co_await attempt(m_api->managers(session, stop), managers);
        if (!current())
            co_return end();
        if (!failure)
            setManagers(managers->managers.value_or(QList<Assistant>()));
        else {
            if (isForbidden(failure))
                setManagers({});
            errors.append(QStringLiteral("Manager：") + errorDescription(failure));
        }
    }

    std::optional<WorkerList> workers;
    if (const auto failure = co_await attempt(m_api->workers(session, stop), workers))
        errors.append(QStringLiteral("助手：") + errorDescription(failure));
    else if (current())
        setWorkers(workers->workers.value_or(QList<Assistant>()));
    if (!current())
        co_return end();
    // Set once the directory requests have run, even if some of them failed.
    assign(m_directoryLoaded, true, &AppStore::directoryLoadedChanged);
    // Board tasks kept from the previous refresh because their workflow did not load now.
    QSet<QString> cachedWorkflowIDs;

    std::optional<TaskIndex> index;
    const auto indexFailure = co_await attempt(m_api->tasks(session, stop), index);
    if (!current())
        co_return end();
    if (!indexFailure) {
        announce(m_taskIndex, index->tasks.value_or(QList<TaskRecord>()),
                 &AppStore::taskIndexChanged);
        // Only an explicit true counts as complete, and only an explicit false raises the message
        // below; a reply that leaves the value out does neither.
        assign(m_taskIndexComplete, index->complete == true, &AppStore::taskIndexCompleteChanged);
        announce(m_taskProgress, TaskProgress::index(m_taskIndex, m_taskIndexComplete),
                 &AppStore::taskProgressChanged);
        // The previous workflow tasks stay on the board until the projects step replaces them.
        QList<BoardTask> workflow;
        for (const BoardTask& task : std::as_const(m_tasks))
            if (!task.projectID.isEmpty())
                workflow.append(task);
        setTasks(mergeTaskRecords(m_taskIndex, workflow));
        if (index->complete == false) {
            board = QStringLiteral("部分项目的任务尚未加载");
            errors.append(*board);
        }
    } else {
        board = boardMessage(indexFailure);
        // Without permission, the old index, progress and tasks must not stay on display. Other
        // failures leave them as they were.
        if (isForbidden(indexFailure)) {
            announce(m_taskIndex, {}, &AppStore::taskIndexChanged);
            announce(m_taskProgress, {}, &AppStore::taskProgressChanged);
            assign(m_taskIndexComplete, false, &AppStore::taskIndexCompleteChanged);
            setTasks({});
        }
        errors.append(QStringLiteral("任务列表：") + errorDescription(indexFailure));
    }

    QList<Workflow> workflows;
    std::optional<ProjectList> projects;
    const auto projectFailure = co_await attempt(m_api->projects(session, stop), projects);
    // A stopped refresh writes nothing more, and its store may be gone.
    if (stop.stop_requested())
        co_return end();
    if (!projectFailure) {
        const QList<Project> list = projects->projects.value_or(QList<Project>());
        QList<BoardTask> collected;
        QList<WorkItem> attention;
        for (const Project& project : list) {
            std::optional<Workflow> workflow;
            const auto workflowFailure =
                co_await attempt(m_api->workflow(session, project, stop), workflow);
            if (stop.stop_requested())
                co_return end();
            if (const auto& failure = workflowFailure) {
                // The loop goes on with the next project, so if several fail, the board shows the
                // last one's message.
                board = boardMessage(failure);
                if (TaskBoardFilter::mayUseCachedWorkflow(failure))
                    for (const BoardTask& task : std::as_const(m_tasks))
                        if (task.projectID == project.project_id &&
                            task.teamID == project.team_id) {
                            // Tasks put back from the current board would otherwise be dropped
                            // when setTasks replaces the list after the loop. Their ids tell the
                            // conversation record below which tasks are not fresh.
                            cachedWorkflowIDs.insert(task.id);
                            collected.append(task);
                        }
                errors.append(QStringLiteral("任务 ") + project.title + QStringLiteral("：") +
                              errorDescription(failure));
            } else {
                // The tasks are taken first, since the next line moves the workflow away.
                collected += workflow->boardTasks();
                workflows.append(std::move(*workflow));
            }
            std::optional<AttentionResponse> items;
            // A failure here adds to the errors but leaves board unset, so it does not make the
            // refresh incomplete.
            if (const auto failure =
                    co_await attempt(m_api->attention(session, project, stop), items))
                errors.append(QStringLiteral("待办 ") + project.title + QStringLiteral("：") +
                              errorDescription(failure));
            else
                for (const AttentionItem& item : items->items.value_or(QList<AttentionItem>()))
                    if (!item.resolved)
                        attention.append(WorkItem(project, item));
            if (!current())
                co_return end();
        }
        if (!current())
            co_return end();
        // Projects, tasks and attention are written together after the loop; a run stopped halfway
        // leaves the previous ones instead of a partial collection.
        announce(m_projects, list, &AppStore::projectsChanged);
        setTasks(mergeTaskRecords(m_taskIndex, collected));
        announce(m_attention, attention, &AppStore::attentionChanged);
    } else {
        if (!current())
            co_return end();
        board = boardMessage(projectFailure);
        if (isForbidden(projectFailure)) {
            announce(m_projects, {}, &AppStore::projectsChanged);
            announce(m_attention, {}, &AppStore::attentionChanged);
            // Merging with an empty list takes the workflow tasks off the board and keeps those of
            // the index.
            setTasks(mergeTaskRecords(m_taskIndex, {}));
        } else if (TaskBoardFilter::mayUseCachedWorkflow(projectFailure)) {
            // The tasks still on the board were not replaced, so only their ids need recording.
            for (const BoardTask& task : std::as_const(m_tasks))
                if (!task.projectID.isEmpty())
                    cachedWorkflowIDs.insert(task.id);
        }
        errors.append(QStringLiteral("任务看板：") + errorDescription(projectFailure));
    }
    if (!current())
        co_return end();
    // A null board clears the message of an earlier refresh.
    assign(m_boardError, board, &AppStore::boardErrorChanged);
    if (!co_await refreshArchive(session, stop, errors) || !current())
        co_return end();

    // Decides on the board and the archive alone: a failed team or worker request still leaves the
    // refresh complete, while one failed workflow does not.
    const bool complete = !board && !m_archiveError;
    change(
        m_conversationTasks,
        [&](ConversationTasks& record) {
            record.update(m_tasks, m_taskIndex, workflows, m_readOnly, complete, cachedWorkflowIDs);
        },
        &AppStore::conversationTasksChanged);

    setResourceErrors(errors);
    for (auto room = m_matrix.rooms.keyBegin(); room != m_matrix.rooms.keyEnd(); ++room)
        if (!allowsRoom(*room))
            revokeRoomAccess(*room);
    m_refreshed = true;
    restore();
    end();
}

// Returns false only if the caller must end because of a stop or a changed session. A failed
// request returns true, with its error recorded and the previous archive and read-only set kept.
// The references point into the awaiting refresh, whose frame lives until this returns.
QCoro::Task<bool> AppStore::refreshArchive(const AccountSession& session, std::stop_token stop,
                                           QStringList& errors) {
    std::optional<QList<ArchivedRoomList::Room>> rooms;
    const auto failure = co_await attempt(m_api->archived(session, stop), rooms);
    if (stop.stop_requested() || !isCurrent(session.id()))
        co_return false;
    if (failure) {
        const QString description = errorDescription(failure);
        assign(m_archiveError, std::optional(description), &AppStore::archiveErrorChanged);
        errors.append(QStringLiteral("归档：") + description);
        co_return true;
    }
    assign(m_archiveError, std::optional<QString>(), &AppStore::archiveErrorChanged);
    setArchived(*rooms);
    // The new set is built beside the old one, and setReadOnly must follow the loop: written
    // earlier, it would make each room look already archived and no history would be discarded. A
    // room listed twice is discarded once.
    QSet<QString> readOnly;
    for (const ArchivedRoomList::Room& room : std::as_const(*rooms)) {
        // A room archived since the last refresh keeps no history on the device.
        if (!m_readOnly.contains(room.room_id) && !readOnly.contains(room.room_id))
            discardHistory(room.room_id);
        readOnly.insert(room.room_id);
    }
    setReadOnly(readOnly);
    co_return true;
}

QCoro::Task<> AppStore::refreshContinuously(AccountSession session, std::stop_token stop) {
    try {
        while (!stop.stop_requested() && isCurrent(session.id())) {
            co_await refresh(stop);
            // The stop first: a stopped loop may outlive its store. Leaves by break: GCC 12
            // resumed this frame into garbage after a co_return inside this try.
            if (stop.stop_requested())
                break;
            // The pause starts when the refresh has ended: one that takes 4 seconds is followed by
            // the next 19 seconds after its start. A false result means the sleep did not run its
            // course, and the loop ends.
            const bool slept = co_await m_clock->sleep(std::chrono::seconds(15), stop);
            if (!slept)
                break;
        }
    } catch (...) {
        // A loop task has no one to report to; an unexpected failure only ends it.
    }
}
