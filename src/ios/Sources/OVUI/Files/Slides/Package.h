#pragma once

#include "Files/PackageArchive.h"
#include "Files/Slides/Budget.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>

#include <optional>

//! The package's parts, relationships and XML, read within the archive's limits and refused
//! where a strict reader refuses them.
namespace Slides {

const QString presentationNS =
    QStringLiteral("http://schemas.openxmlformats.org/presentationml/2006/main");

const QString drawingNS = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");

const QString officeRelationshipsNS =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

const QString compatibilityNS =
    QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");

struct Relationship {
    QString type; // the last component of the relationship type
    QString target;
};

//! The parts of one package, each read when first asked for, within the archive's limits.
class Package {
public:
    Package(const QString& path, const std::stop_token& stop) : m_archive(path), m_stop(stop) {
        const qint64 count = m_archive.count();
        if (count > PackageArchive::maximumEntries)
            throw Refused{};
        for (qint64 index = 0; index < count; ++index) {
            PackageArchive::Entry entry = m_archive.entry(index);
            if (!m_archive.plainFile(entry) || !PackageArchive::safePath(entry.path) ||
                m_entries.contains(entry.path))
                throw Refused{};
            m_entries.insert(entry.path, std::move(entry));
        }
    }

    bool has(const QString& path) const { return m_entries.contains(path); }

    //! An XML part; a missing or damaged one is refused.
    QByteArray part(const QString& path) { return read(path, m_partBudget); }
    //! A picture's bytes, from a budget of their own.
    QByteArray media(const QString& path) { return read(path, m_mediaBudget); }

    //! The relationships of `part` by id; none when it has no relationships part.
    std::optional<QHash<QString, Relationship>> relationships(const QString& part);

private:
    QByteArray read(const QString& path, qint64& budget) {
        throwIfStopped(m_stop);
        const auto entry = m_entries.constFind(path);
        if (entry == m_entries.cend() || entry->size > quint64(budget))
            throw Refused{};
        std::optional<QByteArray> bytes = m_archive.extract(*entry, budget);
        if (!bytes)
            throw Refused{};
        return std::move(*bytes);
    }

    PackageArchive m_archive;
    std::stop_token m_stop;
    QHash<QString, PackageArchive::Entry> m_entries;
    qint64 m_partBudget = partBudget;
    qint64 m_mediaBudget = mediaBudget;
};

//! A stream over one part that refuses malformed XML and a prefix declared twice on one element
//! (which the stream reader itself lets through).
class Xml {
public:
    explicit Xml(const QByteArray& bytes) : m_reader(bytes) {}

    //! The next start or end element; false at the end of the part.
    bool next() {
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                checkDeclarations();
                return true;
            }
            if (token == QXmlStreamReader::EndElement)
                return true;
        }
        if (m_reader.hasError())
            throw Refused{};
        return false;
    }
    bool start() const { return m_reader.isStartElement(); }
    bool in(const QString& ns) const { return m_reader.namespaceUri() == ns; }
    QStringView name() const { return m_reader.name(); }
    bool is(const QString& ns, const char* name) const {
        return in(ns) && m_reader.name() == QLatin1String(name);
    }
    QString attribute(const char* name) const {
        return m_reader.attributes().value(QLatin1String(name)).toString();
    }
    QString attribute(const QString& ns, const char* name) const {
        return m_reader.attributes().value(ns, QLatin1String(name)).toString();
    }
    //! The element's text; the reader then stands after its end.
    QString text() {
        QString text = m_reader.readElementText(QXmlStreamReader::SkipChildElements);
        if (m_reader.hasError())
            throw Refused{};
        return text;
    }
    void skip() { m_reader.skipCurrentElement(); }
    //! Walks the current element's content: true at each element that starts inside it, with
    //! `depth` (0 before the first call) 1 for its children; false once the element has ended.
    bool within(int& depth) {
        while (next()) {
            if (start()) {
                ++depth;
                return true;
            }
            if (depth-- == 0)
                return false;
        }
        return false;
    }

private:
    void checkDeclarations() const {
        const QXmlStreamNamespaceDeclarations declarations = m_reader.namespaceDeclarations();
        if (declarations.size() < 2)
            return;
        // A set, not pairs: an element may declare as many prefixes as its part has room for.
        QSet<QStringView> prefixes;
        prefixes.reserve(declarations.size());
        for (const QXmlStreamNamespaceDeclaration& declaration : declarations) {
            const qsizetype before = prefixes.size();
            prefixes.insert(declaration.prefix());
            if (prefixes.size() == before)
                throw Refused{};
        }
    }

    QXmlStreamReader m_reader;
};

//! The first target of a relationship type; empty without one.
QString targetOf(const QHash<QString, Relationship>& relationships, QLatin1String type);

//! A shape id is a 32-bit unsigned number.
void checkShapeID(const QString& id);

} // namespace Slides
