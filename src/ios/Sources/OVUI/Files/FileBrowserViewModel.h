#pragma once

#include "Store/StoreSignals.h"
#include "Tasks/Team.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppStore;

//! The file areas: the person's own area and each team's collaboration area, chosen from a menu.
//! Browsing keeps the chosen area and each area's open folder in the store; picking keeps them
//! in the view, starting at the personal area's root every time.
class FileBrowserViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool picking READ picking WRITE setPicking NOTIFY changed)
    //! The area key: empty for the personal area, else a team's name.
    Q_PROPERTY(QString area READ area NOTIFY changed)
    Q_PROPERTY(QString areaTitle READ areaTitle NOTIFY changed)
    Q_PROPERTY(QString areaSymbol READ areaSymbol NOTIFY changed)
    Q_PROPERTY(QStringList areaOptions READ areaOptions NOTIFY changed)
    Q_PROPERTY(QList<bool> areaChecks READ areaChecks NOTIFY changed)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(QStringList folder READ folder WRITE setFolder NOTIFY changed)
    //! Changes whenever the listing must be built anew: area, team title, dashboard sign-in.
    Q_PROPERTY(QString identity READ identity NOTIFY changed)

public:
    enum class Content { Unavailable, Dashboard, Listing };
    Q_ENUM(Content)

    explicit FileBrowserViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    bool picking() const { return m_picking; }
    void setPicking(bool picking);
    QString area() const;
    QString areaTitle() const;
    QString areaSymbol() const;
    //! "个人文件", then each team by its title.
    QStringList areaOptions() const;
    //! The area in force among `areaOptions`.
    QList<bool> areaChecks() const;
    Content content() const;
    QStringList folder() const;
    void setFolder(const QStringList& folder);
    QString identity() const;

    //! An item of `areaOptions`.
    Q_INVOKABLE void chooseArea(int index);

    //! A team's title: its team name when it has one, else its name.
    static QString title(const Team& team);

signals:
    void storeChanged();
    void changed();

private:
    std::optional<Team> team(const QString& key) const;
    void setArea(const QString& key);

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    bool m_picking = false;
    QString m_pickerTeam;
    QMap<QString, QStringList> m_pickerFolders;
};
