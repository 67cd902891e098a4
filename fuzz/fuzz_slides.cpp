// Arbitrary bytes as a presentation: the whole archive, or a part of an otherwise sound deck
// (the first byte picks which, in the order of `Mode`: 0 the archive, 4 the slide part). Whatever
// the converter makes of it is a well-formed page of slides that holds only the elements and
// attributes it writes, no script, no link, and no picture but an inline one.
#include "Files/PackageArchive.h"
#include "Files/SlideConverter.h"
#include "Support/DeckSupport.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>

namespace {

enum Mode { Archive, SlideShapes, LayoutShapes, MasterStyles, SlidePart, Modes };

const QString& deckPath() {
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("deck.pptx"));
    return path;
}

bool write(Mode mode, const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    if (mode == Archive) {
        QFile file(deckPath());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }
    decksupport::Options options;
    if (mode == LayoutShapes)
        options.layoutShapes = text;
    if (mode == MasterStyles)
        options.masterTextStyles =
            QStringLiteral("<p:txStyles>") + text + QStringLiteral("</p:txStyles>");
    decksupport::Parts parts = decksupport::deck(
        {{mode == SlideShapes ? text : QString(), QStringLiteral("FFFFFF")}}, options);
    if (mode == SlidePart)
        parts.insert(QStringLiteral("ppt/slides/slide1.xml"), bytes);
    return decksupport::write(deckPath(), parts);
}

bool allowedAttribute(const QString& element, const QString& name, const QString& value) {
    static const QSet<QString> anywhere{"style", "class", "colspan", "rowspan"};
    static const QSet<QString> drawing{"xmlns",          "viewBox",        "fill",
                                       "stroke",         "points",         "stroke-width",
                                       "stroke-linecap", "stroke-linejoin"};
    if (anywhere.contains(name))
        return !value.contains(QLatin1String("url(")) && !value.contains(QLatin1Char('\\')) &&
               !value.contains(QLatin1String("@import"));
    if (element == QLatin1String("img"))
        return name == QLatin1String("alt") ||
               (name == QLatin1String("src") && value.startsWith(QLatin1String("data:image/")));
    if (element == QLatin1String("meta"))
        return name == QLatin1String("charset") || name == QLatin1String("http-equiv") ||
               name == QLatin1String("content");
    return (element == QLatin1String("svg") || element == QLatin1String("polyline")) &&
           drawing.contains(name);
}

//! The page holds only what the converter writes, each slide straight under the body.
bool sound(const QByteArray& page) {
    static const QSet<QString> elements{"html", "head", "meta",  "body",     "div", "p",
                                        "span", "br",   "table", "colgroup", "col", "tr",
                                        "td",   "img",  "svg",   "polyline"};
    QXmlStreamReader reader(page);
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement())
            --depth;
        if (!reader.isStartElement())
            continue;
        ++depth;
        const QString name = reader.name().toString();
        if (!elements.contains(name))
            return false;
        // html > body > div.slide
        if (depth == 3 && name != QLatin1String("meta") &&
            reader.attributes().value(QLatin1String("class")) != QLatin1String("slide"))
            return false;
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            if (!allowedAttribute(name, attribute.name().toString(), attribute.value().toString()))
                return false;
        }
    }
    return !reader.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const Mode mode = Mode(data[0] % Modes);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (!write(mode, bytes))
        return 0;
    std::optional<QByteArray> page;
    try {
        page = SlideConverter::page(deckPath(), {});
    } catch (const PackageArchive::ReadError&) {
        return 0;
    }
    // Every part but the raw archive is inside a deck that is otherwise sound.
    if ((page && !sound(*page)) || (mode == SlideShapes && bytes.isEmpty() && !page))
        __builtin_trap();
    return 0;
}
