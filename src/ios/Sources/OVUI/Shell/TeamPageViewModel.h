#pragma once

#include "Shell/TeamMemberModel.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <stop_token>

class AppStore;

//! The detail page of one team: its title and summary, its group chat, and its people and agents
//! from the team directory. While shown it loads its team room's state, so that the members the
//! directory is drawn from are complete; one load per team room id, cancelled when the id
//! changes or the page goes.
class TeamPageViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    //! The team's `name`, as the team route carries it.
    Q_PROPERTY(QString teamName READ teamName WRITE setTeamName NOTIFY teamNameChanged)
    //! False without a team, a team room id or a synced team room.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    //! The team room the group-chat row opens; empty when the team has none.
    Q_PROPERTY(QString roomID READ roomID NOTIFY changed)
    Q_PROPERTY(QString chatTitle READ chatTitle CONSTANT)
    Q_PROPERTY(QString peopleTitle READ peopleTitle CONSTANT)
    Q_PROPERTY(QString agentsTitle READ agentsTitle CONSTANT)
    Q_PROPERTY(TeamMemberModel* people READ people CONSTANT)
    Q_PROPERTY(TeamMemberModel* agents READ agents CONSTANT)

public:
    explicit TeamPageViewModel(QObject* parent = nullptr);
    ~TeamPageViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString teamName() const { return m_teamName; }
    void setTeamName(const QString& name);

    bool available() const { return m_shown.available; }
    QString unavailableText() const {
        return m_shown.available ? QString() : QStringLiteral("团队已不可访问");
    }
    //! `teamName` when present and not empty, else `name`.
    QString title() const { return m_shown.title; }
    QString summary() const { return m_shown.summary; }
    QString roomID() const { return m_shown.roomID; }
    static QString chatTitle() { return QStringLiteral("团队群聊"); }
    static QString peopleTitle() { return QStringLiteral("人类成员"); }
    static QString agentsTitle() { return QStringLiteral("智能体"); }
    TeamMemberModel* people() { return &m_people; }
    TeamMemberModel* agents() { return &m_agents; }

    void classBegin() override { m_building = true; }
    void componentComplete() override;

signals:
    void storeChanged();
    void teamNameChanged();
    void changed();

private:
    struct Shown {
        bool available = false;
        QString title;
        QString summary;
        QString roomID;
        bool operator==(const Shown&) const = default;
    };
    void update();
    //! Starts the room load when the page room id differs from the running load's.
    void follow(const QString& room, bool synced);

    QPointer<AppStore> m_store;
    QString m_teamName;
    Shown m_shown;
    TeamMemberModel m_people;
    TeamMemberModel m_agents;
    StoreSignals m_storeSignals;
    //! Until QML has set every initial property, no load starts.
    bool m_building = false;
    std::optional<QString> m_loadKey;
    std::stop_source m_load;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
