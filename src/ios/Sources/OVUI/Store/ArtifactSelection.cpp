/*
 * Sorts files by the extension of their name and tracks the place chosen in the artifact list.
 * ArtifactFilter::keeps() and artifactKind() both rely on fileExtension(), so they agree on what
 * an extension is. ArtifactSelection goes from team to project to task, and a change at one level
 * clears the levels below it.
 */
#include "Store/ArtifactSelection.h"

#include <QStringList>

// The label is also what artifactKindFromRawValue() compares with, so changing one here changes
// the text accepted there.
QString rawValue(ArtifactKind kind) {
    switch (kind) {
    case ArtifactKind::Image:
        return QStringLiteral("图片");
    case ArtifactKind::Document:
        return QStringLiteral("文档");
    case ArtifactKind::Data:
        return QStringLiteral("数据");
    case ArtifactKind::Code:
        return QStringLiteral("代码");
    case ArtifactKind::Other:
        break;
    }
    return QStringLiteral("其他");
}

QList<ArtifactKind> allArtifactKinds() {
    return {ArtifactKind::Image, ArtifactKind::Document, ArtifactKind::Data, ArtifactKind::Code,
            ArtifactKind::Other};
}

std::optional<ArtifactKind> artifactKindFromRawValue(const QString& label) {
    for (const ArtifactKind kind : allArtifactKinds())
        if (rawValue(kind) == label)
            return kind;
    return std::nullopt;
}

QString fileExtension(const QString& name) {
    // Only the last path component counts, so a dot in a folder name is ignored: "v1.2/notes" has
    // no extension, "out/Report.tar.GZ" gives "gz" and "name." gives an empty string.
    const QString last = name.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    // A leading dot names a hidden file, not an extension.
    if (dot <= 0)
        return {};
    return last.mid(dot + 1).toLower();
}

ArtifactKind artifactKind(const QString& name) {
    // Built once, on the first call. Entries must be lower case without a dot to match
    // fileExtension(), and an extension listed twice would go to the earlier kind.
    static const QList<std::pair<ArtifactKind, QStringList>> table{
        {ArtifactKind::Image, {"png", "jpg", "jpeg", "gif", "svg", "webp", "bmp", "heic", "heif"}},
        {ArtifactKind::Document,
         {"md", "markdown", "txt", "rst", "pdf", "doc", "docx", "html", "htm", "ppt", "pptx"}},
        {ArtifactKind::Data, {"json", "csv", "tsv", "yaml", "yml", "xml", "sql", "xls", "xlsx"}},
        {ArtifactKind::Code,
         {"py", "ts", "tsx", "js", "jsx", "go", "rs", "java", "c", "cpp", "sh", "toml", "ini",
          "swift", "kt"}},
    };
    const QString extension = fileExtension(name);
    if (!extension.isEmpty())
        for (const auto& [kind, extensions] : table)
            if (extensions.contains(extension))
                return kind;
    return ArtifactKind::Other;
}

bool ArtifactFilter::keeps(const QString& name) const {
    if (const auto* category = std::get_if<Category>(&value))
        return artifactKind(name) == category->kind;
    // Compares exactly, so a suffix stored as "PDF" would match nothing; label() makes the
    // upper-case form for display.
    if (const auto* suffix = std::get_if<Suffix>(&value))
        return fileExtension(name) == suffix->extension;
    return true;
}

QString ArtifactFilter::label() const {
    if (const auto* category = std::get_if<Category>(&value))
        return rawValue(category->kind);
    if (const auto* suffix = std::get_if<Suffix>(&value))
        return suffix->extension.toUpper();
    return QStringLiteral("全部类型");
}

void ArtifactSelection::chooseTeam(const QString& name) {
    // Tested before the assignment below, which would make the two names equal.
    if (name != team) {
        project.reset();
        task.reset();
    }
    team = name;
}

void ArtifactSelection::openProject(const QString& group) {
    project = group;
    // The old task belonged to the project shown before, so the new one starts at its task list.
    task.reset();
}

void ArtifactSelection::openTask(const QString& id) {
    task = id;
}

void ArtifactSelection::showAll() {
    project.reset();
    task.reset();
}

void ArtifactSelection::showProject() {
    task.reset();
}
