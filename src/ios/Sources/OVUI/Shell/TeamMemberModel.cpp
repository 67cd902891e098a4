/*
 * Turns team directory entries into rows whose texts, colour tokens and visibility flags are
 * settled up front, and serves those rows to QML as a flat list. `TeamMemberRow::from` builds a
 * row, `setRows` merges a new list into the held one by position, and `data` only reads what is
 * held. The store is one value shared by the whole list and set apart from the rows.
 */
#include "Shell/TeamMemberModel.h"

#include "Store/AppStore.h"

TeamMemberRow TeamMemberRow::from(const TeamDirectory::Entry& entry, bool agent,
                                  const QString& room) {
    TeamMemberRow row;
    row.name = entry.name;
    row.avatarRoomID = room;
    // The fallback applies only to a missing id: an entry "lin" without one gives "@lin", while an
    // id that is present but empty is kept.
    row.avatarUserID = entry.userID.value_or(u'@' + entry.name);
    row.assignedAgent = agent ? entry.name : QString();
    row.role = entry.role;
    row.roleVisible = !entry.role.isEmpty();
    // The match is exact and case-sensitive. Another role, even an empty one, takes the accent
    // colours at 0.12 opacity, but an empty one stays hidden through `roleVisible`.
    const bool worker = entry.role == QStringLiteral("Worker");
    row.roleInk = worker ? QStringLiteral("muted") : QStringLiteral("running");
    row.roleFill = worker ? QStringLiteral("canvas") : QStringLiteral("actionPrimary");
    row.roleFillOpacity = worker ? 1 : 0.12;
    row.runtime = agent ? entry.runtime : QString();
    // This depends on the role, not on the runtime: an agent without a role hides its runtime, and
    // the label below leaves it out too.
    row.runtimeVisible = agent && row.roleVisible;
    row.intro = agent ? entry.intro : QString();
    row.introVisible = agent;
    row.topAligned = agent;
    // Empty texts are skipped so that no separator stands alone: name "A", role "Worker", no
    // runtime and intro "X" read "A，Worker，X".
    QStringList shown{row.name};
    if (row.roleVisible)
        shown.append(row.role);
    if (row.runtimeVisible && !row.runtime.isEmpty())
        shown.append(row.runtime);
    if (row.introVisible && !row.intro.isEmpty())
        shown.append(row.intro);
    row.accessibilityLabel = shown.join(QStringLiteral("，"));
    return row;
}

TeamMemberModel::TeamMemberModel(QObject* parent) : QAbstractListModel(parent) {}

void TeamMemberModel::setRows(const QList<TeamMemberRow>& rows) {
    // Only the overlap is compared. With 3 rows held and 5 given, rows 0 to 2 are compared and 3
    // to 4 inserted; dropping the first of 3 distinct rows rewrites two and removes the last.
    const qsizetype kept = std::min(rows.size(), m_rows.size());
    for (qsizetype row = 0; row < kept; ++row) {
        if (m_rows[row] == rows[row])
            continue;
        m_rows[row] = rows[row];
        emit dataChanged(index(int(row)), index(int(row)));
    }
    if (rows.size() < m_rows.size()) {
        // The last row is inclusive, and the list may change only between the begin and end calls,
        // or attached views lose track of the rows.
        beginRemoveRows({}, int(rows.size()), int(m_rows.size()) - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
        emit countChanged();
    } else if (rows.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(rows.size()) - 1);
        m_rows.append(rows.mid(m_rows.size()));
        endInsertRows();
        emit countChanged();
    }
}

void TeamMemberModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // An empty list has no valid index to announce; rows added later read the current store
    // anyway.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {StoreRole});
}

int TeamMemberModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TeamMemberModel::data(const QModelIndex& index, int role) const {
    // This also rejects stale rows beyond the end, which keeps the lookup below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TeamMemberRow& row = m_rows[index.row()];
    switch (role) {
    case NameRole:
        return row.name;
    case StoreRole:
        return QVariant::fromValue(m_store.data());
    case AvatarRoomIDRole:
        return row.avatarRoomID;
    case AvatarUserIDRole:
        return row.avatarUserID;
    case AssignedAgentRole:
        return row.assignedAgent;
    case RoleRole:
        return row.role;
    case RoleVisibleRole:
        return row.roleVisible;
    case RoleInkRole:
        return row.roleInk;
    case RoleFillRole:
        return row.roleFill;
    case RoleFillOpacityRole:
        return row.roleFillOpacity;
    case RuntimeRole:
        return row.runtime;
    case RuntimeVisibleRole:
        return row.runtimeVisible;
    case IntroRole:
        return row.intro;
    case IntroVisibleRole:
        return row.introVisible;
    case TopAlignedRole:
        return row.topAligned;
    case AccessibilityLabelRole:
        return row.accessibilityLabel;
    default:
        return {};
    }
}

// Delegates bind to these names, and `RoleRole` is published as "roleText", unlike its field.
QHash<int, QByteArray> TeamMemberModel::roleNames() const {
    return {{NameRole, "name"},
            {StoreRole, "store"},
            {AvatarRoomIDRole, "avatarRoomID"},
            {AvatarUserIDRole, "avatarUserID"},
            {AssignedAgentRole, "assignedAgent"},
            {RoleRole, "roleText"},
            {RoleVisibleRole, "roleVisible"},
            {RoleInkRole, "roleInk"},
            {RoleFillRole, "roleFill"},
            {RoleFillOpacityRole, "roleFillOpacity"},
            {RuntimeRole, "runtime"},
            {RuntimeVisibleRole, "runtimeVisible"},
            {IntroRole, "intro"},
            {IntroVisibleRole, "introVisible"},
            {TopAlignedRole, "topAligned"},
            {AccessibilityLabelRole, "accessibilityLabel"}};
}
