#pragma once

#include "Store/TaskBoardFilter.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

//! The five categories files are grouped in, by extension; the raw value is the label shown.
enum class ArtifactKind { Image, Document, Data, Code, Other };

QString rawValue(ArtifactKind kind);
//! Exactly one of the five labels.
std::optional<ArtifactKind> artifactKindFromRawValue(const QString& label);
QList<ArtifactKind> allArtifactKinds();
//! The category of a file name by its extension; `Other` without one.
ArtifactKind artifactKind(const QString& name);
//! The lower-cased text after the last dot of the name's last path component; empty without.
QString fileExtension(const QString& name);

//! Which delivered files the artifact list keeps.
struct ArtifactFilter {
    struct Category {
        ArtifactKind kind;
        friend bool operator==(const Category&, const Category&) = default;
    };
    //! A lower-cased extension without the dot.
    struct Suffix {
        QString extension;
        friend bool operator==(const Suffix&, const Suffix&) = default;
    };
    struct All {
        friend bool operator==(const All&, const All&) = default;
    };

    std::variant<Category, Suffix, All> value = All{};

    bool keeps(const QString& name) const;
    //! The type menu's label.
    QString label() const;

    friend bool operator==(const ArtifactFilter&, const ArtifactFilter&) = default;
};

//! Where the person stands in the artifact list; kept by the store so that it outlives the
//! screen. The level shown follows from `project` and `task` alone.
struct ArtifactSelection {
    QString team;                   // `Team::name`; empty: every team
    std::optional<QString> project; // `TaskBoardListing::Group::id`; none: all projects
    std::optional<QString> task;    // `BoardTask::id`; none: the project's tasks
    ArtifactFilter format;
    TaskBoardFilter::Order order = TaskBoardFilter::Order::Newest;

    //! Another team starts again at all projects; the same team keeps the place.
    void chooseTeam(const QString& name);
    void openProject(const QString& group);
    void openTask(const QString& id);
    //! Back to all projects.
    void showAll();
    //! Back to the selected project's tasks.
    void showProject();

    friend bool operator==(const ArtifactSelection&, const ArtifactSelection&) = default;
};
