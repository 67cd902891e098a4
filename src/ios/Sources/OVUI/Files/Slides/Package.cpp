/*
 * Finds a part's relationships in the package and turns their targets into full package paths, so
 * that callers can look them up directly; also holds the check on shape ids.
 */
#include "Files/Slides/Package.h"

#include <limits>

namespace Slides {

namespace {

//! A target relative to the folder of `part`, as a package path; empty when it leaves the root.
QString resolved(const QString& part, const QString& target) {
    // From ppt/slides/slide1.xml, the target ../media/a.png drops slide1.xml, then slides, and
    // gives ppt/media/a.png. A target that begins with a slash starts from the root, with nothing
    // to drop.
    QStringList components;
    if (!target.startsWith(QLatin1Char('/')))
        components = part.split(QLatin1Char('/'));
    if (!components.isEmpty())
        components.removeLast();
    for (const QString& component : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String(".."))
            if (components.isEmpty())
                return {};
            else
                components.removeLast();
        else if (component != QLatin1String("."))
            components.append(component);
    }
    return components.join(QLatin1Char('/'));
}

} // namespace

std::optional<QHash<QString, Relationship>> Package::relationships(const QString& part) {
    // For ppt/slides/slide1.xml this is ppt/slides/_rels/slide1.xml.rels; a part with no slash has
    // its own in _rels at the root.
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    const QString rels = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
                         QStringLiteral(".rels");
    if (!has(rels))
        return std::nullopt;
    QHash<QString, Relationship> found;
    Xml xml(this->part(rels));
    while (xml.next()) {
        // An external target names nothing in the package, so it must not be resolved as a path.
        if (!xml.start() || xml.name() != QLatin1String("Relationship") ||
            xml.attribute("TargetMode") == QLatin1String("External"))
            continue;
        found.insert(xml.attribute("Id"), {xml.attribute("Type").section(QLatin1Char('/'), -1),
                                           resolved(part, xml.attribute("Target"))});
    }
    return found;
}

QString targetOf(const QHash<QString, Relationship>& relationships, QLatin1String type) {
    for (const Relationship& relationship : relationships) {
        if (relationship.type == type)
            return relationship.target;
    }
    return {};
}

void checkShapeID(const QString& id) {
    bool number = false;
    // 4294967295 passes and 4294967296 is refused; empty text is no number and is refused too.
    const qulonglong value = id.toULongLong(&number);
    if (!number || value > std::numeric_limits<quint32>::max())
        throw Refused{};
}

} // namespace Slides
