#pragma once

#include "Files/ArtifactTarget.h"
#include "Store/ArtifactSelection.h"
#include "Store/TaskBoardListing.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

//! What the artifact list derives from the board, the loaded entries and the selection: computed
//! afresh on every change, never stored.
struct Artifacts {
    //! The loaded result of one board task.
    struct Entry {
        QList<WorkspaceFile> files;
        //! Completion, else creation; milliseconds since 1970.
        std::optional<qint64> date;
        //! The failure lines of the task's reads.
        std::optional<QString> error;
        ArtifactOrigins origins;
    };
    //! One task's part of the load key.
    struct Revision {
        QString id;
        QString status;
        QList<WorkspaceFile> declared;
        int retry = 0;
        friend bool operator==(const Revision&, const Revision&) = default;
    };
    using Entries = QHash<QString, Entry>;

    //! The board tasks of the selected team, in board order; every task for all teams.
    static QList<BoardTask> tasks(const QList<BoardTask>& board, const QString& team);
    static QList<Revision> revision(const QList<BoardTask>& tasks, int retry);
    //! The task's loaded files (else the declared ones) passing the format, in name order under
    //! the name order.
    static QList<WorkspaceFile> files(const BoardTask& task, const Entries& entries,
                                      const ArtifactSelection& selection);
    //! The project groups left with a row that is loading, failed or has a file; the selected
    //! project stays even when empty.
    static QList<TaskBoardListing::Group> groups(const QList<TaskBoardListing::Group>& projects,
                                                 const Entries& entries,
                                                 const ArtifactSelection& selection);
    //! Dated tasks first under the date orders, then by title and id.
    static QList<BoardTask> sorted(QList<BoardTask> tasks, const Entries& entries,
                                   TaskBoardFilter::Order order);
    //! The task row's subtitle.
    static QString detail(const BoardTask& task, const Entries& entries,
                          const ArtifactSelection& selection);
    //! The lower-cased extensions of every loaded file, sorted; empty ones left out.
    static QStringList extensions(const QList<BoardTask>& tasks, const Entries& entries);
    //! The empty line of a level.
    static QString empty(const std::optional<QString>& boardError, bool loading, bool noTasks,
                         const ArtifactFilter& format);
};
