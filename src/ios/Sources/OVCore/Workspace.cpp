/*
 * Derives a file's controller path, download query and local name, each chosen by which source the
 * variant holds.
 */
#include "Workspace.h"

namespace {

bool present(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

} // namespace

bool WorkspaceFile::safeName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(u'\0'));
}

QStringList WorkspaceFile::path() const {
    // Each folder component stays its own entry: owner "u1", folder "a", "b" and name "c.txt" give
    // humans, u1, files, a, b, c.txt.
    if (const auto* personal = std::get_if<Personal>(&source))
        return QStringList{"humans", personal->owner, "files"} + personal->folder +
               QStringList{name};
    if (const auto* artifact = std::get_if<Artifact>(&source)) {
        // This path stops at the task's artifact and carries no file name; query() adds
        // declaredPath for a file that is not the result.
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
        if (!isResult && declaredPath)
            items.insert("path", *declaredPath);
        return items;
    }
    // The name is sent only when the id is missing or empty.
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
    // An artifact's name may be a relative path: "out/a.txt" is stored as "a.txt". Each piece must
    // pass, so "../a.txt" and "out//a.txt", with its empty middle piece, give none.
    const QStringList pieces = name.split(QLatin1Char('/'));
    for (const QString& piece : pieces) {
        if (!safeName(piece))
            return std::nullopt;
    }
    return pieces.last();
}
