#pragma once

#include "JSONDecoding.h"
#include "Models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

//! A controller team with its people and agents.
struct Team {
    struct Admin {
        std::optional<QString> name;
        std::optional<QString> matrixUserId;
        static Admin decode(const JSONReader& reader);
    };

    QString name; // the team's identifier
    std::optional<QString> teamName;
    std::optional<QString> description;
    std::optional<QString> leaderResponsibilities;
    std::optional<QList<Assistant>> workerMembers;
    std::optional<QList<Assistant>> members;
    std::optional<Admin> admin;
    std::optional<QString> leaderName;
    std::optional<QString> teamRoomID;
    std::optional<QString> leaderDMRoomID;
    std::optional<QStringList> workerNames;
    //! Each element a name, or an object with "name" and "matrixUserId".
    std::optional<JSONArray> humanMembers;

    //! Whether the person of that name is the admin or one of the human members. The `members`
    //! list is not consulted: a role there grants no write access.
    bool includes(const QString& human) const;
    //! The key of the team's collaboration area: `teamName` when not empty, else `name`.
    QString key() const;

    static Team decode(const JSONReader& reader);
};

//! The reply of the team listing.
struct TeamList {
    std::optional<QList<Team>> teams;
    static TeamList decode(const JSONReader& reader);
};
