/*
 * Rewrites a presentation package of one particular shape into a copy with a slide master and
 * cleaned slide markup. compatibleCopy() runs the steps on a worker: read() loads the package's
 * parts as text, repaired() corrects the relationships between layout, master and theme, and
 * archive() normalizes the slides and zips the parts in memory. A package that does not fit yields
 * none at the step that notices it, and no copy is made. Failed reads, failed writes and a
 * requested stop leave the steps as exceptions instead.
 */
#include "Files/PresentationPreview.h"

#include "Files/PreviewRules.h"
#include "Tasks/Workspace.h"
#include "JSON/APIError.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtConcurrent>

#include <zip.h>

namespace PresentationPreview {

namespace {

// Limit for the extracted bytes of the whole package, not of one entry: extract() lowers the same
// counter from entry to entry.
constexpr qint64 budgetBytes = 16 * 1024 * 1024;

const QString relationshipsNS =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString officeRelationshipsNS =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString presentationNS =
    QStringLiteral("http://schemas.openxmlformats.org/presentationml/2006/main");
const QString drawingNS = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");

QString relationship(const QString& id, const QString& type, const QString& target) {
    // The four values go in with a single arg() call, so a percent sign in one of them is not
    // taken for a placeholder.
    return QStringLiteral("<Relationship Id=\"%1\" Type=\"%2/%3\" Target=\"%4\"/>")
        .arg(id, officeRelationshipsNS, type, target);
}

QString relationshipsStart() {
    return QStringLiteral("<Relationships xmlns=\"%1\">").arg(relationshipsNS);
}

// Called once per entry while reading and once per part while writing, so a stop takes effect
// between two of them.
void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested())
        throw TransportError::cancelled();
}

// Discards the archive when an error leaves archive() early. After a successful zip_close() the
// handle must be set to null, or it would be freed twice.
struct Archive {
    zip_t* handle = nullptr;
    ~Archive() {
        if (handle)
            zip_discard(handle);
    }
};

// read() refuses the whole package over one other path, so a presentation with an embedded picture
// gets no copy.
bool acceptedPath(const QString& path) {
    return (path.endsWith(QLatin1String(".xml")) || path.endsWith(QLatin1String(".rels"))) &&
           PackageArchive::safePath(path);
}

std::optional<QString> utf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Recognizes the one package shape the repair is written for: a single blank layout whose
// relationship leads straight to the theme. Several of the texts looked for are the anchors that
// later replacements need; without them replace() would silently change nothing.
bool shaped(const Parts& parts) {
    const auto has = [&](const char* path, const QString& text = {}) {
        // An empty text asks just whether the part exists.
        const auto part = parts.constFind(QLatin1String(path));
        return part != parts.cend() && (text.isEmpty() || part->contains(text));
    };
    return has("ppt/slideLayouts/slideLayout1.xml", QStringLiteral("type=\"blank\"")) &&
           !has("ppt/slideLayouts/slideLayout2.xml") &&
           has("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
               QStringLiteral("/theme\" Target=\"../theme/theme1.xml\"")) &&
           has("ppt/theme/theme1.xml") && has("ppt/slides/slide1.xml") &&
           has("ppt/presentation.xml", QStringLiteral("<sld:sldIdLst>")) &&
           has("ppt/_rels/presentation.xml.rels", QStringLiteral("</Relationships>")) &&
           has("[Content_Types].xml", QStringLiteral("</Types>"));
}

void addSlideRelationships(Parts& parts) {
    // A copy of the keys, because the loop inserts into the map it would otherwise be walking.
    const QStringList slides = parts.keys();
    for (const QString& path : slides) {
        if (!path.startsWith(QLatin1String("ppt/slides/slide")) ||
            !path.endsWith(QLatin1String(".xml")))
            continue;
        // "ppt/slides/slide3.xml" gives "ppt/slides/_rels/slide3.xml.rels". An existing
        // relationships part is kept as it is.
        const QString rels = QStringLiteral("ppt/slides/_rels/") +
                             path.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
        if (!parts.contains(rels))
            parts.insert(
                rels, relationshipsStart() + QLatin1Char('\n') +
                          relationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                          QStringLiteral("</Relationships>"));
    }
}

// Adds the missing master in five places that must agree: the presentation's master list, its
// relationships, the content types, the master part and the master's own relationships. Returns
// false when a trace of a master is already there, since a second one would clash with it.
bool addMaster(Parts& parts) {
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("ppt/slideMasters/")))
            return false;
    }
    // shaped() has made sure that these parts exist, so operator[] does not create empty ones.
    QString& presentation = parts["ppt/presentation.xml"];
    QString& rels = parts["ppt/_rels/presentation.xml.rels"];
    if (presentation.contains(QLatin1String("sldMasterId")) ||
        rels.contains(QLatin1String("rIdMaster")))
        return false;
    // The master list goes in front of the slide list, the order the presentation schema asks for.
    // Its r:id must match the relationship added next.
    presentation.replace(QStringLiteral("<sld:sldIdLst>"),
                         QStringLiteral("<sld:sldMasterIdLst><sld:sldMasterId id=\"2147483648\" "
                                        "r:id=\"rIdMaster\"/></sld:sldMasterIdLst><sld:sldIdLst>"));
    rels.replace(QStringLiteral("</Relationships>"),
                 relationship("rIdMaster", "slideMaster", "slideMasters/slideMaster1.xml") +
                     QStringLiteral("</Relationships>"));
    parts["[Content_Types].xml"].replace(
        QStringLiteral("</Types>"),
        QStringLiteral("<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" "
                       "ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.presentationml.slideMaster+xml\"/></"
                       "Types>"));
    // The layout list's rId1 is resolved through the master's own relationships below, where rId1
    // is the layout and rId2 the theme. The layout's id is one above the master's 2147483648, so
    // the two differ.
    parts.insert(
        "ppt/slideMasters/slideMaster1.xml",
        QStringLiteral("<p:sldMaster xmlns:p=\"%1\" xmlns:a=\"%2\" xmlns:r=\"%3\">")
                .arg(presentationNS, drawingNS, officeRelationshipsNS) +
            QStringLiteral(
                "\n<p:cSld><p:spTree><p:nvGrpSpPr/><p:grpSpPr/></p:spTree></p:cSld>\n"
                "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>\n"
                "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" "
                "r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>"));
    parts.insert("ppt/slideMasters/_rels/slideMaster1.xml.rels",
                 relationshipsStart() + QLatin1Char('\n') +
                     relationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                     QLatin1Char('\n') + relationship("rId2", "theme", "../theme/theme1.xml") +
                     QStringLiteral("</Relationships>"));
    return true;
}

// For a package that already has its one master: moves the master list directly before the slide
// list. A list that is already there is cut and put back in the same place, which counts as
// success too.
bool moveMasterList(Parts& parts) {
    const auto masterRels = parts.constFind("ppt/slideMasters/_rels/slideMaster1.xml.rels");
    if (parts.contains("ppt/slideMasters/slideMaster2.xml") ||
        !parts.value("ppt/_rels/presentation.xml.rels")
             .contains(QLatin1String("/slideMaster\" Target=\"slideMasters/slideMaster1.xml\"")) ||
        masterRels == parts.cend() ||
        !masterRels->contains(QLatin1String("../slideLayouts/slideLayout1.xml")))
        return false;
    QString& presentation = parts["ppt/presentation.xml"];
    const QString open = QStringLiteral("<sld:sldMasterIdLst>");
    const QString close = QStringLiteral("</sld:sldMasterIdLst>");
    const qsizetype start = presentation.indexOf(open);
    // The closing tag is searched after the opening one, so the range cannot be reversed.
    const qsizetype end = start < 0 ? -1 : presentation.indexOf(close, start + open.size());
    if (start < 0 || end < 0)
        return false;
    // Both tags belong to the cut. With the opening tag at 100 and the 21-character closing tag at
    // 150, the list is 150 + 21 - 100 = 71 characters long.
    const QString list = presentation.mid(start, end + close.size() - start);
    presentation.remove(start, list.size());
    // Searched after the removal, because cutting the list shifts the positions behind it.
    const qsizetype slides = presentation.indexOf(QLatin1String("<sld:sldIdLst>"));
    if (slides >= 0)
        presentation.insert(slides, list);
    return true;
}

} // namespace

// Returns none for a package outside the accepted form and throws when reading fails or a stop is
// requested. One refused entry refuses the package, so a copy never silently lacks a part.
std::optional<Parts> read(const QString& path, const std::stop_token& stop) {
    const PackageArchive archive(path);
    const qint64 count = archive.count();
    Parts parts;
    qint64 budget = budgetBytes;
    for (qint64 index = 0; index < count; ++index) {
        throwIfStopped(stop);
        const PackageArchive::Entry entry = archive.entry(index);
        // The count is tested before inserting: 512 parts are accepted and a 513th entry is
        // refused. The declared size is compared before extracting: with 10 of the 16 MiB used, a
        // 7 MiB entry ends here. The cast is sound because extract() never takes the budget below
        // zero.
        if (parts.size() >= PackageArchive::maximumEntries || !archive.plainFile(entry) ||
            !acceptedPath(entry.path) || parts.contains(entry.path) || entry.size > quint64(budget))
            return std::nullopt;
        const std::optional<QByteArray> bytes = archive.extract(entry, budget);
        if (!bytes)
            return std::nullopt;
        std::optional<QString> text = utf8(*bytes);
        if (!text)
            return std::nullopt;
        parts.insert(entry.path, std::move(*text));
    }
    return parts;
}

// Works on its own copy of the parts, so edits made before a later step gives up are dropped with
// it.
std::optional<Parts> repaired(Parts parts) {
    if (!shaped(parts))
        return std::nullopt;
    // The match starts at "/theme", so the relationship's Id and the front of its type stay. The
    // layout now leads to the master, and the master to the theme.
    parts["ppt/slideLayouts/_rels/slideLayout1.xml.rels"].replace(
        QStringLiteral("/theme\" Target=\"../theme/theme1.xml\""),
        QStringLiteral("/slideMaster\" Target=\"../slideMasters/slideMaster1.xml\""));
    addSlideRelationships(parts);
    // An existing master is kept and its list moved; otherwise one is created.
    const bool done = parts.contains("ppt/slideMasters/slideMaster1.xml") ? moveMasterList(parts)
                                                                          : addMaster(parts);
    return done ? std::optional(std::move(parts)) : std::nullopt;
}

// Cleans one slide's markup. shapeID is the last number given out and carries over from slide to
// slide, so renumbered shapes do not repeat a number within the package.
QString normalizedSlide(QString slide, int& shapeID) {
    static const QRegularExpression longTextBox(
        QStringLiteral("<sld:cNvPr id=\"\\d{11,}\" name=\"TextBox\""));
    static const QRegularExpression anyID(QStringLiteral("<sld:cNvPr id=\"\\d+\""));
    // Renumbering is limited to slides with an overlong text box id and without connectors, timing
    // or spid references. Those can point to a shape by its id and would be left pointing at the
    // old number.
    if (slide.contains(QLatin1String("<sld:cNvPr id=\"1\" name=\"Rect\"")) &&
        !slide.contains(QLatin1String("spid=")) && !slide.contains(QLatin1String("Cxn")) &&
        !slide.contains(QLatin1String("timing")) && slide.contains(longTextBox)) {
        QString renumbered;
        qsizetype last = 0;
        for (const QRegularExpressionMatch& match : anyID.globalMatch(slide)) {
            renumbered += QStringView(slide).mid(last, match.capturedStart() - last);
            // archive() starts the counter at 1, so the ids 1 and 12345678901 of a first slide
            // become 2 and 3, and the next renumbered slide goes on with 4. The match ends at the
            // id's closing quote, so the name after it is kept.
            renumbered += QStringLiteral("<sld:cNvPr id=\"%1\"").arg(++shapeID);
            last = match.capturedEnd();
        }
        // The text after the last match; without it the slide would be cut off there.
        renumbered += QStringView(slide).mid(last);
        slide = renumbered;
    }
    const qsizetype root = slide.indexOf(QLatin1String("<sld:sld "));
    const qsizetype rootEnd = root < 0 ? -1 : slide.indexOf(QLatin1Char('>'), root);
    if (rootEnd >= 0) {
        // XML forbids the same attribute twice in one tag, so a second declaration of this
        // namespace makes the slide unreadable to a strict parser. It is removed only when both
        // lie within the root's opening tag; one on an inner element is legal and stays.
        const QString declaration = QStringLiteral(" xmlns:a=\"%1\"").arg(drawingNS);
        const qsizetype first = slide.indexOf(declaration, root);
        const qsizetype second =
            first < 0 ? -1 : slide.indexOf(declaration, first + declaration.size());
        if (first >= 0 && first < rootEnd && second >= 0 &&
            second + declaration.size() <= rootEnd + 1)
            slide.remove(second, declaration.size());
    }
    // Text runs belong to the drawing namespace, so both tags change their prefix together.
    slide.replace(QStringLiteral("<sld:r>"), QStringLiteral("<a:r>"));
    slide.replace(QStringLiteral("</sld:r>"), QStringLiteral("</a:r>"));
    // Bold is an attribute of the run's properties, not an element. The match includes the end of
    // the tag before it: <a:rPr lang="en"><a:b /> becomes <a:rPr lang="en" b="1">.
    slide.replace(QStringLiteral("><a:b />"), QStringLiteral(" b=\"1\">"));
    return slide;
}

std::optional<QByteArray> archive(const Parts& parts, const std::stop_token& stop) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        throw FileError(QStringLiteral("无法生成兼容副本。"));
    // The buffer outlives the archive, which frees its hold on it when closed.
    zip_source_keep(buffer);
    // Releases the reference kept above on each way out. It is declared before the writer, so the
    // writer is destroyed first.
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> owned(buffer, zip_source_free);
    Archive writer{zip_open_from_source(buffer, ZIP_TRUNCATE, &error)};
    if (!writer.handle)
        throw FileError(QStringLiteral("无法生成兼容副本。"));
    // zip_source_buffer() does not copy, and the bytes are read when the archive is closed, so the
    // encoded parts must live until then.
    QList<QByteArray> contents;
    contents.reserve(parts.size());
    int shapeID = 1;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        throwIfStopped(stop);
        // The prefix does not match "ppt/slides/_rels/", so relationship parts pass through
        // unchanged.
        const QString text = it.key().startsWith(QLatin1String("ppt/slides/slide"))
                                 ? normalizedSlide(it.value(), shapeID)
                                 : it.value();
        contents.append(text.toUtf8());
        zip_source_t* source = zip_source_buffer(writer.handle, contents.last().constData(),
                                                 zip_uint64_t(contents.last().size()), 0);
        const zip_int64_t index = source
                                      ? zip_file_add(writer.handle, it.key().toUtf8().constData(),
                                                     source, ZIP_FL_ENC_UTF_8)
                                      : -1;
        if (index < 0) {
            // The archive takes over the source only when adding succeeds; after a failure it is
            // still ours to free.
            if (source)
                zip_source_free(source);
            throw FileError(QStringLiteral("无法生成兼容副本。"));
        }
        zip_set_file_compression(writer.handle, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    // The entries are compressed and written here. On failure the handle stays valid, and the
    // writer's destructor discards it.
    if (zip_close(writer.handle) != 0)
        throw FileError(QStringLiteral("无法生成兼容副本。"));
    writer.handle = nullptr;
    zip_stat_t status;
    // The kept buffer now holds the finished archive; it has to be opened for reading before its
    // bytes can be copied out.
    if (zip_source_stat(buffer, &status) != 0 || zip_source_open(buffer) != 0)
        return std::nullopt;
    QByteArray bytes(qsizetype(status.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(buffer, bytes.data(), status.size);
    zip_source_close(buffer);
    // A short read would leave part of the uninitialized array unfilled, so it gives no result.
    if (got != zip_int64_t(status.size))
        return std::nullopt;
    return bytes;
}

QCoro::Task<std::shared_ptr<FileDownload>> compatibleCopy(QString path, std::stop_token stop) {
    // A null pointer means that there is no copy, here and when the package could not be repaired.
    if (PreviewRules::extension(path) != QLatin1String("pptx"))
        co_return std::shared_ptr<FileDownload>();
    const QString name = QFileInfo(path).fileName();
    // Reading and rewriting run on a worker; the copy is made where the caller awaits. The work
    // is built outside co_await: GCC 12 mishandles lambdas inside one.
    const auto work = [path, stop] {
        // Path and stop token are captured by value, so the worker has its own. Each step runs
        // only when the one before it gave a result.
        const std::optional<Parts> parts = read(path, stop);
        const std::optional<Parts> fixed = parts ? repaired(*parts) : std::nullopt;
        return fixed ? archive(*fixed, stop) : std::nullopt;
    };
    QFuture<std::optional<QByteArray>> future = QtConcurrent::run(work);
    std::optional<QByteArray> bytes = co_await future;
    if (!bytes)
        co_return std::shared_ptr<FileDownload>();
    // The copy carries the original's file name.
    co_return FileDownload::previewing(*bytes, name);
}

} // namespace PresentationPreview
