#pragma once

#include "Tasks/Models.h"
#include "JSON/JSONDecoding.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

//! The people and agents of one team as the team page shows them.
struct TeamDirectory {
    struct Entry {
        QString name;
        std::optional<QString> userID;
        QString role;
        QString runtime; // the runtime label; empty for people
        QString intro;   // the duty text; empty for people
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    QString summary;
    QList<Entry> people;
    QList<Entry> agents;

    //! Squad skill id to duty text.
    static const QMap<QString, QString>& skillRoles();
};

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

    //! `teamName` when not empty, else `name`.
    QString title() const;
    //! By the admin's Matrix id when it has one, else by a non-empty name.
    bool isAdmin(const QString& name, const QString& userID) const;
    //! The leader direct chat an administrator has joined.
    std::optional<QString> leaderRoom(const QString& name, const QString& userID,
                                      const QSet<QString>& joined) const;
    //! The directory from this team, its room's members (user id to display name), every worker
    //! the app knows and the signed-in Matrix user id.
    TeamDirectory directory(const QMap<QString, QString>& room, const QList<Assistant>& workers,
                            const std::optional<QString>& userID) const;

    static Team decode(const JSONReader& reader);

private:
    QList<Assistant> agents() const;
    std::optional<QString> leader(const QList<Assistant>& agents) const;
    QList<Assistant> teamWorkers(const QList<Assistant>& workers) const;
};

//! The reply of the team listing.
struct TeamList {
    std::optional<QList<Team>> teams;
    static TeamList decode(const JSONReader& reader);
};
