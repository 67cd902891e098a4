#include "Files/BrowserFile.h"

#include "Store/AppStore.h"

QStringList BrowserFile::path() const {
    if (const TeamFile* file = teamFile())
        return file->components;
    const QStringList server = std::get<WorkspaceFile>(m_value).path();
    return server.size() > 3 ? server.mid(3) : QStringList();
}

QString BrowserFile::displayName() const {
    if (const TeamFile* file = teamFile())
        return file->displayName();
    return savedDisplayName(path()).value_or(std::get<WorkspaceFile>(m_value).name);
}

QString BrowserFile::source() const {
    const QString separator = QStringLiteral(" / ");
    if (const TeamFile* file = teamFile())
        return (QStringList{file->team} + path().mid(0, path().size() - 1)).join(separator);
    const WorkspaceFile& file = std::get<WorkspaceFile>(m_value);
    if (const auto* artifact = std::get_if<WorkspaceFile::Artifact>(&file.source))
        return QStringLiteral("任务 / ") + artifact->task;
    if (const auto* personal = std::get_if<WorkspaceFile::Personal>(&file.source))
        return (QStringList{QStringLiteral("个人文件")} + personal->folder).join(separator);
    return QStringLiteral("会话附件");
}

QString BrowserFile::storedName() const {
    if (const TeamFile* file = teamFile())
        return file->name();
    return std::get<WorkspaceFile>(m_value).name;
}

std::optional<qint64> BrowserFile::size() const {
    if (const TeamFile* file = teamFile())
        return file->size;
    return std::get<WorkspaceFile>(m_value).size;
}

QCoro::Task<std::shared_ptr<FileDownload>> BrowserFile::original(BrowserFile file,
                                                                 QPointer<AppStore> store,
                                                                 AccountSession session,
                                                                 std::stop_token stop) {
    const auto sameSession = [&] {
        return store && store->session() && store->session()->id() == session.id();
    };
    if (!store)
        co_return std::shared_ptr<FileDownload>();
    if (const WorkspaceFile* workspace = file.workspaceFile()) {
        std::shared_ptr<FileDownload> copy =
            co_await store->api().localFile(session, *workspace, stop);
        if (stop.stop_requested() || !sameSession())
            co_return std::shared_ptr<FileDownload>();
        co_return copy;
    }
    const TeamFile team = *file.teamFile();
    if (!isVisible(team, store->teams()))
        co_return std::shared_ptr<FileDownload>();
    std::shared_ptr<FileDownload> copy = co_await store->api().localFile(session, team, stop);
    if (!store || !isVisible(team, store->teams()))
        co_return std::shared_ptr<FileDownload>();
    const std::optional<QUuid> dashboard =
        store->session() ? store->session()->dashboardID() : std::nullopt;
    if (dashboard != session.dashboardID() || stop.stop_requested() || !sameSession())
        co_return std::shared_ptr<FileDownload>();
    co_return copy;
}

bool isVisible(const TeamFile& file, const QList<Team>& teams) {
    for (const Team& team : teams) {
        const QString area =
            team.teamName && !team.teamName->isEmpty() ? *team.teamName : team.name;
        if (team.name == file.team && file.root == TeamFile::rootFor(area))
            return true;
    }
    return false;
}
