#pragma once

#include "JSON/JSONDecoding.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

//! A file the app can open, download, attach or save, wherever it lives.
struct WorkspaceFile {
    //! An artifact of a controller task.
    struct Artifact {
        QString task;
        std::optional<QString> team;
        std::optional<QString> id;
        std::optional<QString> version;
        friend bool operator==(const Artifact&, const Artifact&) = default;
    };
    //! A file in a person's personal file area.
    struct Personal {
        QString owner;
        QStringList folder;
        friend bool operator==(const Personal&, const Personal&) = default;
    };
    //! A Matrix media item, by its "mxc://" URI.
    struct Matrix {
        QString uri;
        friend bool operator==(const Matrix&, const Matrix&) = default;
    };
    using Source = std::variant<Artifact, Personal, Matrix>;

    QString name;
    Source source;
    std::optional<QString> project;
    std::optional<QString> declaredPath;
    bool isResult = false;
    std::optional<qint64> size;

    friend bool operator==(const WorkspaceFile&, const WorkspaceFile&) = default;

    //! The one rule for names and path components from servers and messages: not empty, not "."
    //! or "..", no "/", "\" or NUL, no lone surrogate (which UTF-8 would carry as U+FFFD).
    static bool safeName(const QString& name);

    //! The controller path below "api", "v1"; empty for Matrix media.
    QStringList path() const;
    //! The query of the controller download; filled for task artifacts only.
    QMap<QString, QString> query() const;
    //! The file name of a local copy; none when no safe name can be formed.
    std::optional<QString> localName() const;
};

//! One file a task or node produced, as snapshots and artifact lists name it.
struct Artifact {
    std::optional<QString> taskId;
    std::optional<QString> artifactId;
    std::optional<QString> version;
    std::optional<QString> kind; // "input" marks an input of the task
    QString name;                // possibly a path relative to the task's area
    std::optional<qint64> size;

    //! The artifact's file; `task` stands in when the artifact names no task of its own.
    WorkspaceFile file(const QString& task, const std::optional<QString>& team) const;
    static Artifact decode(const JSONReader& reader);
};

//! The controller's file list of a task or node.
struct ArtifactList {
    std::optional<QString> taskId;
    std::optional<QList<Artifact>> files;
    static ArtifactList decode(const JSONReader& reader);
};

//! One page of a personal file area listing.
struct FilePage {
    struct Item {
        QString path; // inside the person's area, first component "files"
        std::optional<qint64> size;

        //! The file of the item; none for a path outside "files" or with an unsafe component.
        std::optional<WorkspaceFile> file(const QString& owner) const;
        static Item decode(const JSONReader& reader);
    };
    QList<Item> entries;
    std::optional<QString> nextKey;
    static FilePage decode(const JSONReader& reader);
};

//! A folder listing; entry kinds and times are passed on as the controller writes them.
struct Directory {
    struct Entry {
        QString name;
        QString type;
        std::optional<qint64> size;
        std::optional<QString> updatedAt;
        static Entry decode(const JSONReader& reader);
    };
    std::optional<QList<Entry>> entries;
    static Directory decode(const JSONReader& reader);
};

struct ChatMessage;

// The file readings of a message (Workspace.cpp).

//! The Matrix file a message carries ("url" an mxc URI), whatever its message type.
std::optional<WorkspaceFile> messageAttachment(const ChatMessage& message);
//! The media URI of an "m.image" message with an attachment.
std::optional<QString> messageImageURI(const ChatMessage& message);
