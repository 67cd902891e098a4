/*
 * Turns a dashboard folder listing into `TeamFile` entries and derives the names and ids shown for
 * them. A decoded `DashboardListing` holds raw keys, and `entries` splits, filters and checks
 * these against the folder asked for. The save folder names and the UUID prefix matter to
 * `savedDisplayName`, which recovers the original name of a file the app saved.
 */
#include "Tasks/Dashboard.h"

#include "Tasks/Workspace.h"

#include <QUuid>

QString rawValue(SaveDirectory directory) {
    return directory == SaveDirectory::Chat ? QStringLiteral("聊天附件")
                                            : QStringLiteral("任务文件");
}

// Searches through `rawValue`, so both directions share one set of names. A new folder has to be
// added to this list as well.
std::optional<SaveDirectory> saveDirectoryFromRawValue(const QString& text) {
    for (const SaveDirectory directory : {SaveDirectory::Chat, SaveDirectory::Task}) {
        if (rawValue(directory) == text)
            return directory;
    }
    return std::nullopt;
}

namespace {

// Checks the 8-4-4-4-12 grouping by hand, without braces and in either letter case.
bool isUUIDText(const QString& text) {
    static const QList<int> groups = {8, 4, 4, 4, 12};
    const QStringList pieces = text.split(QLatin1Char('-'));
    if (pieces.size() != groups.size())
        return false;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces.at(i).size() != groups.at(i))
            return false;
        for (const QChar c : pieces.at(i)) {
            if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
                return false;
        }
    }
    return true;
}

} // namespace

std::optional<QString> savedDisplayName(const QStringList& path) {
    if (path.size() != 2 || !saveDirectoryFromRawValue(path.first()))
        return std::nullopt;
    const QString& name = path.at(1);
    // The UUID takes positions 0 to 35 and the dash position 36, so the name starts at 37. A size
    // of exactly 37 would leave an empty name and is refused.
    if (name.size() <= 37 || name.at(36) != QLatin1Char('-') || !isUUIDText(name.left(36)))
        return std::nullopt;
    return name.mid(37);
}

QString TeamFile::displayName() const {
    if (directory)
        return name();
    // A file outside the save folders, or one without the prefix, keeps its plain name.
    return savedDisplayName(components).value_or(name());
}

QString TeamFile::id() const {
    // The closing slash keeps a folder's id distinct from that of a file with the same path.
    return root + key() + (directory ? QStringLiteral("/") : QString());
}

bool TeamFile::valid(const QString& text) {
    if (!WorkspaceFile::safeName(text))
        return false;
    // Walks whole code points, so a surrogate pair is tested as one character.
    for (const char32_t scalar : text.toUcs4()) {
        if (scalar < 32 || scalar == 127)
            return false;
    }
    return true;
}

QString TeamFile::rootFor(const QString& teamKey) {
    return QStringLiteral("teams/") + teamKey + QStringLiteral("/shared/");
}

DashboardListing::Item DashboardListing::Item::decode(const JSONReader& reader) {
    return {reader.required<QString>("key"), reader.optional<qint64>("size"),
            reader.required<bool>("isPrefix")};
}

DashboardListing DashboardListing::decode(const JSONReader& reader) {
    return {reader.required<QString>("root"), reader.required<QList<Item>>("objects")};
}

namespace {

bool isKeepMarker(const DashboardListing::Item& item, const QString& last) {
    // An item whose size is absent is not a marker, since an empty optional does not equal 0.
    return !item.isPrefix && item.size == 0 &&
           (last == QLatin1String(".keep") || last == QLatin1String(".orvanta-keep"));
}

} // namespace

QList<TeamFile> DashboardListing::entries(const QString& team, const QStringList& folder) const {
    QList<TeamFile> result;
    for (const Item& item : objects) {
        QStringList pieces = item.key.split(QLatin1Char('/'));
        // A folder key such as "docs/a/" splits into "docs", "a" and an empty piece; dropping the
        // last leaves the folder's own name at the end.
        if (item.isPrefix && pieces.last().isEmpty())
            pieces.removeLast();
        if (pieces.isEmpty() || isKeepMarker(item, pieces.last()))
            continue;
        // Direct children have one piece more than the folder. For the folder "docs", "docs/a"
        // passes, while "docs/a/b.txt" has three pieces and is left out.
        if (pieces.size() != folder.size() + 1 || pieces.mid(0, folder.size()) != folder ||
            !std::all_of(pieces.cbegin(), pieces.cend(), TeamFile::valid))
            continue;
        result.append({team, root, pieces, item.isPrefix, item.size});
    }
    return result;
}
