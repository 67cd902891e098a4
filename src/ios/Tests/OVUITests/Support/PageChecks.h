#pragma once

// What a converted page may hold, for the fuzz targets that convert presentations and the
// converter's tests.
#include <QByteArray>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>

namespace pagechecks {

//! A style that loads nothing: the only address it may hold is an inline drawing of numbers,
//! names and encoded characters (a pattern's tile, a custom shape's mask).
inline bool safeStyle(const QString& value) {
    static const QRegularExpression drawing(
        QStringLiteral("url\\('data:image/svg\\+xml,[A-Za-z0-9%/=:.,\\- ]*'\\)"));
    QString rest = value;
    rest.remove(drawing);
    return !rest.contains(QLatin1String("url(")) && !rest.contains(QLatin1Char('\\')) &&
           !rest.contains(QLatin1String("@import"));
}

inline bool allowedAttribute(const QString& element, const QString& name, const QString& value) {
    static const QSet<QString> anywhere{"style", "class", "colspan", "rowspan"};
    static const QSet<QString> drawing{"xmlns",
                                       "viewBox",
                                       "fill",
                                       "stroke",
                                       "points",
                                       "stroke-width",
                                       "stroke-linecap",
                                       "stroke-linejoin",
                                       "stroke-dasharray",
                                       "d",
                                       "cx",
                                       "cy",
                                       "rx",
                                       "ry",
                                       "transform",
                                       "x",
                                       "y",
                                       "width",
                                       "height",
                                       "preserveAspectRatio",
                                       "vector-effect"};
    static const QSet<QString> drawn{"svg", "polyline", "path", "polygon", "ellipse", "rect"};
    if (anywhere.contains(name))
        return safeStyle(value);
    if (element == QLatin1String("img"))
        return name == QLatin1String("alt") ||
               (name == QLatin1String("src") && value.startsWith(QLatin1String("data:image/")));
    if (element == QLatin1String("meta"))
        return name == QLatin1String("charset") || name == QLatin1String("http-equiv") ||
               name == QLatin1String("content");
    return drawn.contains(element) && drawing.contains(name);
}

//! The page's style sheet holds only the pictures drawn on many slides, each inline.
inline bool safeStyleSheet(const QString& text) {
    static const QRegularExpression pictures(
        QStringLiteral("^(\\.picture[0-9]+\\{background:url\\(data:image/(png|jpeg|gif|bmp);"
                       "base64,[A-Za-z0-9+/=]*\\) center/100% 100% no-repeat\\})*$"));
    return pictures.match(text).hasMatch();
}

//! The page holds only what the converter writes, each slide straight under the body.
inline bool sound(const QByteArray& page) {
    static const QSet<QString> elements{"html",    "head", "meta",  "body",     "div",  "p",
                                        "span",    "br",   "table", "colgroup", "col",  "tr",
                                        "td",      "img",  "svg",   "polyline", "path", "polygon",
                                        "ellipse", "rect", "style"};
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
        // html > body > div.slide (its background perhaps a picture of the style sheet),
        // html > head > meta and style
        static const QRegularExpression slide(QStringLiteral("^slide( picture[0-9]+)?$"));
        if (depth == 3 && name != QLatin1String("meta") && name != QLatin1String("style") &&
            !slide.match(reader.attributes().value(QLatin1String("class"))).hasMatch())
            return false;
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            if (!allowedAttribute(name, attribute.name().toString(), attribute.value().toString()))
                return false;
        }
        if (name == QLatin1String("style")) {
            if (depth != 3 || !reader.attributes().isEmpty() ||
                !safeStyleSheet(reader.readElementText()))
                return false;
            --depth; // read to its end
        }
    }
    return !reader.hasError();
}

} // namespace pagechecks
