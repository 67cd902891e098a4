#pragma once

#include "Tasks/Team.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One member row of the team page, ready to draw. Colours are token names.
class AppStore;

struct TeamMemberRow {
    QString name;
    //! The team room, where the avatar looks the member up.
    QString avatarRoomID;
    //! The user id the avatar is looked up with: "@" and the name when the entry has none.
    QString avatarUserID;
    //! The agent's own name for its portrait; empty for people.
    QString assignedAgent;
    QString role;
    bool roleVisible = false;
    QString roleInk;
    QString roleFill;
    double roleFillOpacity = 1;
    QString runtime;
    bool runtimeVisible = false;
    QString intro;
    //! Agents show their duty line even when it is empty, so their rows keep one shape.
    bool introVisible = false;
    //! Agent rows align to the top (their text runs over three lines); people centre.
    bool topAligned = false;
    //! The row read as one element: its shown texts in order.
    QString accessibilityLabel;

    bool operator==(const TeamMemberRow&) const = default;

    static TeamMemberRow from(const TeamDirectory::Entry& entry, bool agent,
                              const QString& room = {});
};

//! The people or the agents of a team, rows identified by position: a new directory changes
//! only the rows that differ and inserts or removes at the end.
class TeamMemberModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The team page's view model makes its two lists.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        StoreRole,
        AvatarRoomIDRole,
        AvatarUserIDRole,
        AssignedAgentRole,
        RoleRole,
        RoleVisibleRole,
        RoleInkRole,
        RoleFillRole,
        RoleFillOpacityRole,
        RuntimeRole,
        RuntimeVisibleRole,
        IntroRole,
        IntroVisibleRole,
        TopAlignedRole,
        AccessibilityLabelRole,
    };
    Q_ENUM(Role)

    explicit TeamMemberModel(QObject* parent = nullptr);

    int count() const { return int(m_rows.size()); }
    const QList<TeamMemberRow>& rows() const { return m_rows; }
    void setRows(const QList<TeamMemberRow>& rows);
    //! Every row hands the store on to its avatar, so delegates need nothing from outside.
    void setStore(AppStore* store);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<TeamMemberRow> m_rows;
    QPointer<AppStore> m_store;
};
