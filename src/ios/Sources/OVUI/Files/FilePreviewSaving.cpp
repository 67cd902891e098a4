/*
 * Uploads the downloaded preview copy into the personal area or a team's area, and words the
 * controls for it. The file's source picks the destination directory, and a file without one
 * cannot be saved. A personal save starts at once, while a team save first parks the team in
 * m_confirmTeam and starts on confirmation. Both run the same coroutine, which needs a finished
 * download and reports back through m_saved, m_state and m_linkDashboard.
 */
#include "Files/FilePreviewViewModel.h"

#include "Store/AppStore.h"
#include "Store/LoginIssue.h"
#include "JSON/APIError.h"

#include <QFile>
#include <QMimeDatabase>

namespace {

// Empty for a file that is not a workspace file or comes from another source; that hides the save
// menu and also makes save() return early.
std::optional<SaveDirectory> folderOf(const BrowserFile& file) {
    const WorkspaceFile* workspace = file.workspaceFile();
    if (!workspace)
        return std::nullopt;
    if (std::holds_alternative<WorkspaceFile::Artifact>(workspace->source))
        return SaveDirectory::Task;
    if (std::holds_alternative<WorkspaceFile::Matrix>(workspace->source))
        return SaveDirectory::Chat;
    return std::nullopt;
}

// Goes by the name alone, without reading the contents; an unknown extension gives the generic
// binary type.
QString mimeFor(const QString& name) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
}

} // namespace

bool FilePreviewViewModel::saveMenuShown() const {
    return folderOf(m_file).has_value();
}

QString FilePreviewViewModel::saveLabel() const {
    return m_saving ? QStringLiteral("保存中…") : QStringLiteral("保存到文件区");
}

QString FilePreviewViewModel::saveText() const {
    if (m_saving)
        return QStringLiteral("保存中…");
    return m_accessibilitySize ? QStringLiteral("保存") : QStringLiteral("保存到文件区");
}

QString FilePreviewViewModel::shareText() const {
    return m_accessibilitySize && saveMenuShown() ? QStringLiteral("分享")
                                                  : QStringLiteral("下载或分享");
}

// Keeps the store's order, so an index into writableTeams fits this list as long as the store's
// teams have not changed.
QList<Team> FilePreviewViewModel::writable() const {
    QList<Team> teams;
    if (!m_store || !m_store->profile())
        return teams;
    for (const Team& team : m_store->teams()) {
        if (team.includes(m_store->profile()->name))
            teams.append(team);
    }
    return teams;
}

QStringList FilePreviewViewModel::writableTeams() const {
    QStringList names;
    for (const Team& team : writable())
        names.append(team.key());
    return names;
}

// Looks the team up again at save time, since membership may change between choosing and
// confirming. Name and key must both match, and the result is the current entry, not the one
// chosen earlier.
std::optional<Team> FilePreviewViewModel::writeTarget(const Team& team, const QList<Team>& teams,
                                                      const QString& human) {
    for (const Team& candidate : teams) {
        if (candidate.name == team.name && candidate.key() == team.key() &&
            candidate.includes(human))
            return candidate;
    }
    return std::nullopt;
}

QString FilePreviewViewModel::confirmText() const {
    return m_confirmTeam ? QStringLiteral("保存到 ") + m_confirmTeam->key() : QString();
}

QString FilePreviewViewModel::savedText() const {
    return m_saved ? QStringLiteral("已保存至 ") + m_saved->source() + QStringLiteral("，点此打开")
                   : QString();
}

void FilePreviewViewModel::savePersonal() {
    m_running.start(save(std::nullopt));
}

void FilePreviewViewModel::askTeam(int index) {
    const QList<Team> teams = writable();
    if (index < 0 || index >= teams.size())
        return;
    m_confirmTeam = teams[index];
    emit changed();
}

void FilePreviewViewModel::confirmTeam() {
    std::optional<Team> team = std::move(m_confirmTeam);
    // Moving from an optional leaves it engaged, so without this reset the confirmation would stay
    // up and could be confirmed again.
    m_confirmTeam.reset();
    emit changed();
    if (team)
        m_running.start(save(std::move(team)));
}

void FilePreviewViewModel::cancelTeam() {
    m_confirmTeam.reset();
    emit changed();
}

QCoro::Task<> FilePreviewViewModel::save(std::optional<Team> team) {
    const std::optional<SaveDirectory> folder = folderOf(m_file);
    // m_saving admits one save at a time; nothing suspends between this check and the assignment
    // below.
    if (m_saving || !m_download || !m_store || !m_store->session() || !m_store->profile() ||
        !folder)
        co_return;
    const AccountSession session = *m_store->session();
    const QString human = m_store->profile()->name;
    // The person's name becomes a path component of the personal area.
    if (!WorkspaceFile::safeName(human))
        co_return;
    QPointer<FilePreviewViewModel> self(this);
    QPointer<AppStore> store = m_store;
    m_saving = true;
    m_saved.reset();
    m_state = QStringLiteral("正在保存到 ") + (team ? team->key() : QStringLiteral("个人文件")) +
              QStringLiteral(" / ") + rawValue(*folder);
    emit changed();
    // Shares ownership, so a restart that drops m_download during the upload does not release this
    // copy.
    const std::shared_ptr<FileDownload> copy = m_download;
    const QString name = copy->name();
    std::optional<BrowserFile> saved;
    std::optional<QString> state;
    bool dashboard = false;
    try {
        QFile file(copy->path());
        if (!file.open(QIODevice::ReadOnly))
            throw FileError(file.errorString());
        const QByteArray data = file.readAll();
        const QString mime = mimeFor(m_file.storedName());
        if (!team) {
            saved = BrowserFile::workspace(
                co_await store->api().saveToPersonal(session, human, *folder, name, data, mime));
        } else if (const std::optional<Team> target = writeTarget(*team, store->teams(), human)) {
            const TeamFile file = co_await store->api().saveToTeam(session, *target, human, *folder,
                                                                   name, data, mime);
            // The upload has succeeded by now, but the store may have gone or changed session
            // during the wait. The file is offered for opening only if the same session can still
            // see it.
            if (store && store->session() && store->session()->id() == session.id() &&
                isVisible(file, store->teams()))
                saved = BrowserFile::team(file);
            else
                state = QStringLiteral("已保存，但当前无法访问该团队目录。");
        } else {
            state = QStringLiteral("团队目录或写入权限已变化，未保存。");
        }
    } catch (const APIError& error) {
        // Only a team save turns an unauthorized reply into the dashboard form; a personal save
        // gets the plain error text.
        dashboard = team && error.isUnauthorized();
        state = dashboard ? QStringLiteral("请验证 Dashboard 身份后再保存。")
                          : errorDescription(std::current_exception());
    } catch (...) {
        state = errorDescription(std::current_exception());
    }
    // A save finishes even when its page has gone; then it changes nothing shown.
    if (!self)
        co_return;
    m_saving = false;
    if (saved)
        m_saved = std::move(saved);
    if (state)
        m_state = std::move(state);
    if (dashboard)
        m_linkDashboard = true;
    emit changed();
}
