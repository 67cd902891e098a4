#pragma once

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
    //! or "..", no "/", "\" or NUL.
    static bool safeName(const QString& name);

    //! The controller path below "api", "v1"; empty for Matrix media.
    QStringList path() const;
    //! The query of the controller download; filled for task artifacts only.
    QMap<QString, QString> query() const;
    //! The file name of a local copy; none when no safe name can be formed.
    std::optional<QString> localName() const;
};
