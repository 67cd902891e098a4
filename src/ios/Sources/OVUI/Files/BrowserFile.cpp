/*
 * Wraps workspace files and team files in one value and answers for either by testing for a team
 * file first, then reading the workspace file. Names, folders, origin and size are computed on
 * request from the held value. Fetching a preview copy suspends, so the session and, for team
 * files, team visibility and dashboard sign-in are tested again before the copy is handed out.
 * Hashing follows the same split between the two cases.
 */
#include "Files/BrowserFile.h"

#include "Store/AppStore.h"
#include "Text/FileNames.h"

QStringList BrowserFile::path() const {
    if (const TeamFile* file = teamFile())
        return file->components;
    // The first three server path components are dropped: a path of five parts gives its last two,
    // and one of three or fewer gives an empty list.
    const QStringList server = std::get<WorkspaceFile>(m_value).path();
    return server.size() > 3 ? server.mid(3) : QStringList();
}

QString BrowserFile::displayName() const {
    if (const TeamFile* file = teamFile())
        return FileNames::shown(file->displayName());
    // The name derived from the path wins; the stored name is the fallback when savedDisplayName
    // yields nothing.
    return FileNames::shown(
        savedDisplayName(path()).value_or(std::get<WorkspaceFile>(m_value).name));
}

QString BrowserFile::source() const {
    const QString separator = QStringLiteral(" / ");
    // The last component is the file's own name, so it is cut off: team T with components a, b, c
    // reads "T / a / b".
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
    // The store is tested first because the QPointer turns null if the store is destroyed while
    // the coroutine is suspended. Sessions are matched by id, so a sign-out or another account
    // fails the test.
    const auto sameSession = [&] {
        return store && store->session() && store->session()->id() == session.id();
    };
    if (!store)
        co_return std::shared_ptr<FileDownload>();
    if (const WorkspaceFile* workspace = file.workspaceFile()) {
        std::shared_ptr<FileDownload> copy =
            co_await store->api().localFile(session, *workspace, stop);
        // A copy that arrives after a cancel or an account change is dropped, and the caller gets
        // a null pointer instead of an exception.
        if (stop.stop_requested() || !sameSession())
            co_return std::shared_ptr<FileDownload>();
        co_return copy;
    }
    const TeamFile team = *file.teamFile();
    // An invisible file ends here, before any request is made. The same test runs again after the
    // await because the store's teams may have changed meanwhile.
    if (!isVisible(team, store->teams()))
        co_return std::shared_ptr<FileDownload>();
    std::shared_ptr<FileDownload> copy = co_await store->api().localFile(session, team, stop);
    if (!store || !isVisible(team, store->teams()))
        co_return std::shared_ptr<FileDownload>();
    // The session id can stay the same while the dashboard sign-in changes, so the current
    // dashboard id is compared separately with the one the request started with. Two absent ids
    // count as equal.
    const std::optional<QUuid> dashboard =
        store->session() ? store->session()->dashboardID() : std::nullopt;
    if (dashboard != session.dashboardID() || stop.stop_requested() || !sameSession())
        co_return std::shared_ptr<FileDownload>();
    co_return copy;
}

bool isVisible(const TeamFile& file, const QList<Team>& teams) {
    for (const Team& team : teams) {
        // A missing or empty teamName falls back to name when the root is built, yet the file's
        // team is always matched against name. Both must fit, so a file with the right team but
        // another root is not visible.
        const QString area =
            team.teamName && !team.teamName->isEmpty() ? *team.teamName : team.name;
        if (team.name == file.team && file.root == TeamFile::rootFor(area))
            return true;
    }
    return false;
}

namespace {

size_t sourceHash(const WorkspaceFile::Source& source, size_t seed) {
    QtPrivate::QHashCombine combine;
    // The index of the held alternative goes in first, so different kinds of source with equal
    // strings start from different seeds.
    seed = combine(seed, source.index());
    if (const auto* artifact = std::get_if<WorkspaceFile::Artifact>(&source)) {
        seed = combine(seed, artifact->task);
        seed = combine(seed, artifact->team.value_or(QString()));
        seed = combine(seed, artifact->id.value_or(QString()));
        return combine(seed, artifact->version.value_or(QString()));
    }
    if (const auto* personal = std::get_if<WorkspaceFile::Personal>(&source))
        return combine(combine(seed, personal->owner), personal->folder);
    // Only Matrix may reach this line; std::get throws for any other alternative, so a new kind of
    // source needs its own branch above.
    return combine(seed, std::get<WorkspaceFile::Matrix>(source).uri);
}

} // namespace

size_t qHash(const BrowserFile& file, size_t seed) {
    QtPrivate::QHashCombine combine;
    if (const TeamFile* team = file.teamFile()) {
        seed = combine(seed, 1);
        seed = combine(seed, team->team);
        seed = combine(seed, team->root);
        seed = combine(seed, team->components);
        seed = combine(seed, team->directory);
        return combine(seed, team->size.value_or(-1));
    }
    const WorkspaceFile& workspace = *file.workspaceFile();
    seed = combine(seed, 0);
    seed = combine(seed, workspace.name);
    seed = sourceHash(workspace.source, seed);
    seed = combine(seed, workspace.project.value_or(QString()));
    seed = combine(seed, workspace.declaredPath.value_or(QString()));
    seed = combine(seed, workspace.isResult);
    return combine(seed, workspace.size.value_or(-1));
}
