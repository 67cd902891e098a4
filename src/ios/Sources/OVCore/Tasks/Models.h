#pragma once

#include "Tasks/Workspace.h"
#include "JSON/JSONDecoding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Controller wire models. Field names are the controller's keys, which mix snake and camel case.

//! The signed-in person as the controller knows them.
struct Profile {
    QString name;
    qint64 permissionLevel = 0;
    std::optional<QStringList> accessibleTeams;

    static Profile decode(const JSONReader& reader);
};

//! One agent in the lists of Managers and Workers.
struct Assistant {
    QString name;
    std::optional<QString> phase;
    std::optional<QString> runtime;
    std::optional<QString> matrixUserID;
    std::optional<QString> roomID;
    std::optional<QString> role;
    std::optional<QString> team;
    std::optional<QString> leaderDMRoomID;
    std::optional<QStringList> skills;

    //! The Matrix user id when present, even if empty; else the name.
    QString id() const { return matrixUserID.value_or(name); }
    static Assistant decode(const JSONReader& reader);
};

struct ManagerList {
    std::optional<QList<Assistant>> managers;
    static ManagerList decode(const JSONReader& reader);
};

struct WorkerList {
    std::optional<QList<Assistant>> workers;
    static WorkerList decode(const JSONReader& reader);
};

struct Project {
    QString project_id;
    QString title;
    QString status;
    std::optional<QString> team_id;
    std::optional<JSONValue> updated_at;

    //! Team id (empty when absent), "/", project id.
    QString id() const;
    static Project decode(const JSONReader& reader);
};

struct ProjectList {
    std::optional<QList<Project>> projects;
    static ProjectList decode(const JSONReader& reader);
};

struct BoardTask;
struct TaskRecord;
struct Team;

//! A project's workflow with its nodes and the details of their tasks.
struct Workflow {
    struct Node {
        QString id;
        QString name;
        QString status;
        std::optional<QString> assignee;
        static Node decode(const JSONReader& reader);
    };

    struct Detail {
        QString task_id;
        std::optional<QString> project_id;
        std::optional<QString> result_path;
        std::optional<JSONArray> deliverables;
        std::optional<QString> status;
        std::optional<QString> assigned_to;
        std::optional<QString> room_id;
        std::optional<QString> source_room_id;
        std::optional<QString> summary;

        //! The files the detail names as the task's outputs: its result path and the text
        //! deliverables that are paths of this task's or project's shared area, without repeats.
        QList<WorkspaceFile> outputs(const QString& project,
                                     const std::optional<QString>& team) const;
        static Detail decode(const JSONReader& reader);
    };

    QString project_id;
    QString title;
    QString status;
    std::optional<QString> team_id;
    std::optional<QString> source_room_id;
    std::optional<JSONObject> reply_route;
    std::optional<QList<Node>> nodes;
    std::optional<QList<Detail>> tasks_detail;

    //! One board task per node, in node order.
    QList<BoardTask> boardTasks() const;
    static Workflow decode(const JSONReader& reader);

private:
    //! The node's detail: the first with its task id and this project or none.
    const Detail* detail(const Node& node) const;
};

//! One entry of a project's attention list.
struct AttentionItem {
    QString task_id;
    QString task_title;
    std::optional<QString> room_id;
    QString kind;
    QString question;
    std::optional<QString> event_id;
    bool resolved = false;
    std::optional<JSONValue> expires_at;

    static AttentionItem decode(const JSONReader& reader);
};

struct AttentionResponse {
    std::optional<QList<AttentionItem>> items;
    static AttentionResponse decode(const JSONReader& reader);
};

//! The seven stages every controller status word falls into; boards group and colour by them.
class TaskStage {
public:
    enum Value { Pending, Active, Review, Completed, Blocked, Cancelled, Unknown };

    constexpr TaskStage(Value value) : m_value(value) {}

    //! The stage of a status word, matched exactly; any other word is Unknown.
    static TaskStage fromStatus(const QString& status);
    //! The stage whose label is exactly the text.
    static std::optional<TaskStage> fromRawValue(const QString& text);
    static QList<TaskStage> allCases();
    //! The label to show for a status word: a few words have their own, the rest their stage's.
    static QString label(const QString& status);

    Value value() const { return m_value; }
    //! The stage's label, also the text it is made back from.
    QString rawValue() const;

    friend bool operator==(TaskStage, TaskStage) = default;

private:
    Value m_value;
};

size_t qHash(TaskStage stage, size_t seed = 0);

//! One task as the board shows it.
struct BoardTask {
    QString id; // team id (empty when none), "/", project id, "/", task id
    QString taskID;
    QString projectID;
    std::optional<QString> teamID;
    QString title;
    QString projectTitle;
    QString status;
    QString assignee;
    std::optional<QString> roomID;
    std::optional<QString> summary;
    QList<WorkspaceFile> projectFiles;

    TaskStage stage() const { return TaskStage::fromStatus(status); }

    // Task actions (Lifecycle.cpp) and outputs (Workspace.cpp).

    //! Pending, active or in review, but not sent back for revision.
    bool cancellableStage() const;
    //! The execution records of this main task that have not settled, in their order.
    QList<TaskRecord> unsettledExecutions(const QList<TaskRecord>& records) const;
    //! Whether the person may cancel: level 1 always, level 2 for accessible or administered
    //! teams, matched by name or title.
    bool mayCancel(const Profile& profile, const QString& userID, const QList<Team>& teams,
                   bool main) const;
    //! The task's artifacts, inputs left out and the result marked, then the declared outputs
    //! that no artifact of this task replaces.
    QList<WorkspaceFile> outputFiles(const QList<Artifact>& artifacts,
                                     const std::optional<QString>& resultPath) const;
};

//! An attention item with its project, ready for the inbox.
struct WorkItem {
    QString id;
    AttentionItem item;
    QString projectTitle;

    WorkItem(const Project& project, AttentionItem item);
};
