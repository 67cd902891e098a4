/*
 * Answers which file area and folder are in force, reading the store or, while picking, the view's
 * own fields. What is shown is computed on request from these, and the store's signals are passed
 * on as changed so that bindings read again. A menu choice goes through chooseArea to setArea, and
 * setFolder files the folder under the area in force, so that returning to an area brings back its
 * own folder.
 */
#include "Files/FileBrowserViewModel.h"

#include "Store/AppStore.h"

FileBrowserViewModel::FileBrowserViewModel(QObject* parent) : QObject(parent) {}

void FileBrowserViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store,
                         {&AppStore::teamsChanged, &AppStore::sessionChanged,
                          &AppStore::fileTeamChanged, &AppStore::fileFoldersChanged},
                         this, &FileBrowserViewModel::changed);
    emit storeChanged();
    emit changed();
}

void FileBrowserViewModel::setPicking(bool picking) {
    if (m_picking == picking)
        return;
    m_picking = picking;
    emit changed();
}

QString FileBrowserViewModel::title(const Team& team) {
    return team.teamName && !team.teamName->isEmpty() ? *team.teamName : team.name;
}

std::optional<Team> FileBrowserViewModel::team(const QString& key) const {
    if (!m_store || key.isEmpty())
        return std::nullopt;
    for (const Team& team : m_store->teams())
        if (team.name == key)
            return team;
    return std::nullopt;
}

QString FileBrowserViewModel::area() const {
    if (m_picking)
        return m_pickerTeam;
    return m_store ? m_store->fileTeam() : QString();
}

QString FileBrowserViewModel::areaTitle() const {
    const QString key = area();
    if (key.isEmpty())
        return QStringLiteral("个人文件");
    const std::optional<Team> found = team(key);
    // A team that is no longer in the store is shown by its key.
    return found ? title(*found) : key;
}

QString FileBrowserViewModel::areaSymbol() const {
    return area().isEmpty() ? QStringLiteral("person") : QStringLiteral("person.2");
}

QStringList FileBrowserViewModel::areaOptions() const {
    QStringList options{QStringLiteral("个人文件")};
    if (m_store)
        for (const Team& team : m_store->teams())
            options.append(title(team));
    return options;
}

QList<bool> FileBrowserViewModel::areaChecks() const {
    const QString key = area();
    // Entry 0 is the personal area and the teams follow in store order, in step with areaOptions
    // and chooseArea. With teams a and b, and b chosen, the result is false, false, true.
    QList<bool> checks{key.isEmpty()};
    if (m_store)
        for (const Team& team : m_store->teams())
            checks.append(team.name == key);
    return checks;
}

FileBrowserViewModel::Content FileBrowserViewModel::content() const {
    const QString key = area();
    if (key.isEmpty())
        return Content::Listing;
    // The personal area has returned above, as it needs neither a team nor a dashboard ID. Without
    // a store no team is found, so m_store is set on the lines below.
    if (!team(key))
        return Content::Unavailable;
    if (!m_store->session() || !m_store->session()->dashboardID())
        return Content::Dashboard;
    return Content::Listing;
}

QStringList FileBrowserViewModel::folder() const {
    if (m_picking)
        return m_pickerFolders.value(m_pickerTeam);
    return m_store ? m_store->fileFolders().value(m_store->fileTeam()) : QStringList();
}

void FileBrowserViewModel::setFolder(const QStringList& folder) {
    if (folder == this->folder())
        return;
    if (m_picking) {
        m_pickerFolders.insert(m_pickerTeam, folder);
        emit changed();
        return;
    }
    if (!m_store)
        return;
    QMap<QString, QStringList> folders = m_store->fileFolders();
    folders.insert(m_store->fileTeam(), folder);
    // Browsing emits nothing here: changed is left to the store signal watched in setStore.
    m_store->setFileFolders(std::move(folders));
}

QString FileBrowserViewModel::identity() const {
    const QString key = area();
    const std::optional<Team> found = team(key);
    const std::optional<QUuid> dashboard =
        m_store && m_store->session() ? m_store->session()->dashboardID() : std::nullopt;
    // The separator keeps the fields apart; without it, key "ab" with title "c" and key "a" with
    // title "bc" would give one identity.
    return QStringList{key, found ? title(*found) : QString(),
                       dashboard ? dashboard->toString(QUuid::WithoutBraces) : QString()}
        .join(QChar(0x1f));
}

void FileBrowserViewModel::chooseArea(int index) {
    // Teams start at index 1, so index 2 picks the team at position 1. With two teams, index 3 and
    // negative ones are ignored.
    if (index == 0)
        setArea(QString());
    else if (m_store && index > 0 && index <= m_store->teams().size())
        setArea(m_store->teams().at(index - 1).name);
}

void FileBrowserViewModel::setArea(const QString& key) {
    if (key == area())
        return;
    if (m_picking) {
        m_pickerTeam = key;
        emit changed();
    } else if (m_store) {
        m_store->setFileTeam(key);
    }
}
