/*
 * Describes files from task artifacts, personal areas and Matrix messages with one value type, and
 * works out how each is fetched and named locally. The source variant decides: path and query are
 * built for controller files, while Matrix media yields neither and is reached by its URI.
 * Artifact records, listing items and messages are each converted to that type, and a board task
 * merges its artifacts with its project files into one output list. File equality covers all
 * fields, and the merge relies on it to drop repeats.
 */
#include "Tasks/Workspace.h"

#include "Room/ChatMessage.h"
#include "Room/MessageAttachment.h"
#include "Tasks/Models.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <QSet>

#include <cmath>

namespace {

bool present(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

} // namespace

bool WorkspaceFile::safeName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(u'\0')) && QStringView(name).isValidUtf16();
}

QStringList WorkspaceFile::path() const {
    // Owner "ann", folder "a" and name "b.txt" give humans, ann, files, a, b.txt.
    if (const auto* personal = std::get_if<Personal>(&source))
        return QStringList{"humans", personal->owner, "files"} + personal->folder +
               QStringList{name};
    // The file name is not part of an artifact's path, so all artifacts of one task outside a
    // project share it; `query()` tells them apart.
    if (const auto* artifact = std::get_if<Artifact>(&source)) {
        if (project)
            return {"projects", *project, "tasks", artifact->task, "artifact"};
        return {"tasks", artifact->task, "files"};
    }
    return {};
}

QMap<QString, QString> WorkspaceFile::query() const {
    const auto* artifact = std::get_if<Artifact>(&source);
    if (!artifact)
        return {};
    QMap<QString, QString> items;
    if (present(artifact->team))
        items.insert("team", *artifact->team);
    if (project) {
        // A result file is asked for without a path. The return below keeps artifact id, name and
        // version out of project queries.
        if (!isResult && declaredPath)
            items.insert("path", *declaredPath);
        return items;
    }
    // The id identifies the artifact when there is one; the name is sent only in its place.
    if (present(artifact->id))
        items.insert("artifactId", *artifact->id);
    else
        items.insert("name", name);
    if (present(artifact->version))
        items.insert("version", *artifact->version);
    return items;
}

std::optional<QString> WorkspaceFile::localName() const {
    if (!std::holds_alternative<Artifact>(source))
        return safeName(name) ? std::optional<QString>(name) : std::nullopt;
    // An artifact's name may be a relative path. "a/b.txt" gives "b.txt", while "a/../b.txt" and
    // "a//b.txt" give none, because every piece must pass, not just the last. An empty name splits
    // into one empty piece and fails as well.
    const QStringList pieces = name.split(QLatin1Char('/'));
    for (const QString& piece : pieces) {
        if (!safeName(piece))
            return std::nullopt;
    }
    return pieces.last();
}

WorkspaceFile Artifact::file(const QString& task, const std::optional<QString>& team) const {
    return {name,         WorkspaceFile::Artifact{taskId.value_or(task), team, artifactId, version},
            std::nullopt, std::nullopt,
            false,        size};
}

Artifact Artifact::decode(const JSONReader& reader) {
    return {reader.optional<QString>("taskId"),  reader.optional<QString>("artifactId"),
            reader.optional<QString>("version"), reader.optional<QString>("kind"),
            reader.required<QString>("name"),    reader.optional<qint64>("size")};
}

ArtifactList ArtifactList::decode(const JSONReader& reader) {
    return {reader.optional<QString>("taskId"), reader.optional<QList<Artifact>>("files")};
}

std::optional<WorkspaceFile> FilePage::Item::file(const QString& owner) const {
    // "files/a/b.txt" gives the name "b.txt" and the folder "a"; "files/b.txt" gives an empty
    // folder. The bare "files" has no file name and is turned away by the size check, which also
    // keeps the count passed to `mid` from going negative.
    const QStringList pieces = path.split(QLatin1Char('/'));
    if (pieces.size() < 2 || pieces.first() != QLatin1String("files") ||
        !std::all_of(pieces.cbegin(), pieces.cend(), WorkspaceFile::safeName))
        return std::nullopt;
    return WorkspaceFile{
        pieces.last(), WorkspaceFile::Personal{owner, pieces.mid(1, pieces.size() - 2)},
        std::nullopt,  std::nullopt,
        false,         size};
}

FilePage::Item FilePage::Item::decode(const JSONReader& reader) {
    return {reader.required<QString>("path"), reader.optional<qint64>("size")};
}

FilePage FilePage::decode(const JSONReader& reader) {
    return {reader.required<QList<Item>>("entries"), reader.optional<QString>("nextKey")};
}

Directory::Entry Directory::Entry::decode(const JSONReader& reader) {
    return {reader.required<QString>("name"), reader.required<QString>("type"),
            reader.optional<qint64>("size"), reader.optional<QString>("updatedAt")};
}

Directory Directory::decode(const JSONReader& reader) {
    return {reader.optional<QList<Entry>>("entries")};
}

namespace {

// The first file marked as result decides, even when its declared path is unset.
std::optional<QString> declaredResult(const QList<WorkspaceFile>& files) {
    for (const WorkspaceFile& file : files) {
        if (file.isResult)
            return file.declaredPath;
    }
    return std::nullopt;
}

bool isResultArtifact(const Artifact& artifact, const WorkspaceFile& file, const QString& task,
                      const std::optional<QString>& resultPath) {
    // An artifact that belongs to another task, such as a node's, is never this task's result.
    const auto* source = std::get_if<WorkspaceFile::Artifact>(&file.source);
    if (!resultPath || !source || source->task != task)
        return false;
    // For task "t1" and name "r.md" the result path may be "shared/tasks/t1/r.md" or
    // "shared/tasks/t1/workspace/r.md". With version "v2", "shared/tasks/t1/artifacts/v2" counts
    // too.
    const QString base = QStringLiteral("shared/tasks/") + task + QLatin1Char('/');
    return *resultPath == base + artifact.name ||
           *resultPath == base + QStringLiteral("workspace/") + artifact.name ||
           (artifact.version &&
            *resultPath == base + QStringLiteral("artifacts/") + *artifact.version);
}

} // namespace

QList<WorkspaceFile> BoardTask::outputFiles(const QList<Artifact>& artifacts,
                                            const std::optional<QString>& resultPath) const {
    // The caller's path takes precedence over the one the project files declare.
    const std::optional<QString> result = resultPath ? resultPath : declaredResult(projectFiles);
    QList<WorkspaceFile> files;
    for (const Artifact& artifact : artifacts) {
        // Only an explicit "input" is skipped; an artifact without a kind counts as output.
        if (artifact.kind == QStringLiteral("input"))
            continue;
        WorkspaceFile file = artifact.file(taskID, teamID);
        file.isResult = isResultArtifact(artifact, file, taskID, result);
        // Two artifacts differing only in version or size are both kept, as equality compares
        // every field.
        if (!files.contains(file))
            files.append(file);
    }
    // This equals `path()` for an artifact of this very task, so files of other tasks never
    // replace a project file of the same name.
    const QStringList ownPath{QStringLiteral("tasks"), taskID, QStringLiteral("files")};
    QSet<QString> replaced;
    for (const WorkspaceFile& file : files) {
        if (file.path() == ownPath)
            replaced.insert(file.name);
    }
    // A project file is dropped when the task's own artifact has its name, unless its declared
    // path lies under "shared/projects/"; that one is listed beside the artifact.
    for (const WorkspaceFile& file : projectFiles) {
        if (!replaced.contains(file.name) ||
            file.declaredPath.value_or(QString()).startsWith(QStringLiteral("shared/projects/")))
            files.append(file);
    }
    return files;
}

std::optional<WorkspaceFile> messageAttachment(const ChatMessage& message) {
    const JSONObject& content = message.content;
    const std::optional<QString> name = attachmentName(message);
    if (!name)
        return std::nullopt;
    std::optional<qint64> size;
    if (const JSONObject* info = content::object(content, QStringLiteral("info"))) {
        const auto number = info->value(QStringLiteral("size")).number();
        // JSON numbers are floating point, so the value must be whole and fit before the cast. The
        // upper bound is exclusive because 2^63 itself overflows qint64. A size of 1.5, NaN or
        // infinity is left unset, and the file is still returned.
        if (number && *number == std::trunc(*number) && *number >= -0x1p63 && *number < 0x1p63)
            size = qint64(*number);
    }
    // The dereference needs "url" to be a string whenever `attachmentName` gives a name; keep the
    // two in step.
    return WorkspaceFile{*name,        WorkspaceFile::Matrix{*content::string(content, "url")},
                         std::nullopt, std::nullopt,
                         false,        size};
}

std::optional<QString> messageImageURI(const ChatMessage& message) {
    if (content::string(message.content, QStringLiteral("msgtype")) != wire::msgtype::image)
        return std::nullopt;
    const auto file = messageAttachment(message);
    if (!file)
        return std::nullopt;
    // `messageAttachment` always sets a Matrix source, so this `std::get` cannot throw.
    return std::get<WorkspaceFile::Matrix>(file->source).uri;
}
