#pragma once

#include "Tasks/Models.h"
#include "Tasks/Team.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

//! A Matrix user as the avatar names them: a display name and whether it is an agent.
struct AvatarAccount {
    QString name;
    bool agent = false;
    bool operator==(const AvatarAccount&) const = default;
};

//! Which preset portrait stands for a user, and the name under which the real picture is kept.
struct PortraitChoice {
    QString name;
    bool agent = false;
    //! False when `name` was only derived from the user id: the dashboard knows no picture then.
    bool known = false;
    bool operator==(const PortraitChoice&) const = default;
};

//! Preset portraits: an avatar never shows initials or stays empty, every user starts from one of
//! our drawings picked from their name, and the real picture is laid over it once it loads.
class Portrait : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Portraits)
    QML_SINGLETON

public:
    using QObject::QObject;

    //! The preset portraits bundled with the app, in resource order.
    static QStringList presets();

    //! The resource name of the portrait for a name: "orvanta" for the agent named "default",
    //! "animal-1" … "animal-16" for other agents, "open-peeps-1" … "open-peeps-6" for people.
    Q_INVOKABLE static QString preset(const QString& name, bool agent);
    //! 32-bit FNV-1a over Unicode scalars: a scalar above 0x7F is folded in whole, not by byte.
    static quint32 hash(const QString& name);
    //! The id without its sigil, up to the first ":" (all of the rest when there is none).
    static QString localpart(const QString& userID);
    //! Assigned agent first, then what the account lists know, else the localpart as a person.
    static PortraitChoice choose(const QString& userID, const std::optional<QString>& assignedAgent,
                                 const std::optional<AvatarAccount>& account);
    //! Names a user from the signed-in profile, the Managers and workers, then the teams' admins
    //! and human members; the first rule that matches wins. Ids compare as exact strings.
    static std::optional<AvatarAccount>
    account(const QString& userID, const std::optional<QString>& sessionUserID,
            const std::optional<Profile>& profile, const QList<Assistant>& managers,
            const QList<Assistant>& workers, const QList<Team>& teams);
    //! The cache key and identity of a user's real picture: an "mxc://" URI, else the dashboard's
    //! "<dashboard id>/agent/<name>" or ".../human/<name>"; none when neither is known.
    static std::optional<QString> pictureSource(const std::optional<QString>& mxc,
                                                const std::optional<QString>& dashboardID,
                                                const std::optional<QString>& name, bool agent);
    //! At most four members, in ascending id order, for a room's mosaic.
    static QStringList mosaic(QStringList memberIDs);

    //! The portrait image of a resource name; the "person.crop.circle" symbol when there is none.
    Q_INVOKABLE static QString image(const QString& name);
};
