#include "Files/SlideConverter.h"

#include "Files/PackageArchive.h"
#include "Files/SlideColour.h"
#include "Files/SlidePattern.h"
#include "Files/SlideText.h"
#include "JSON/APIError.h"
#include "JSON/OffThread.h"

#include <QDateTime>
#include <QHash>
#include <QPointF>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <QTransform>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace SlideConverter {

namespace {

const QString presentationNS =
    QStringLiteral("http://schemas.openxmlformats.org/presentationml/2006/main");
const QString drawingNS = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString officeRelationshipsNS =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString compatibilityNS =
    QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");

constexpr qint64 partBudget = 16 * 1024 * 1024;
constexpr qint64 mediaBudget = 50 * 1024 * 1024;
// What a page keeps at most: the shapes of 200 slides of 100 each, and markup for them with
// room to spare. Neither follows from the part budget: a few bytes of a part ask for a kept
// shape, or for ten times their size in markup.
constexpr qint64 shapeBudget = 20'000;
constexpr qint64 markupBudget = 32 * 1024 * 1024; // characters, pictures aside
// Groups within groups: decks nest a few levels, and every level is a placement to make and an
// element more open while its shapes are read.
constexpr qsizetype groupDepthBudget = 64;
// Elements open at once in a part: the deepest groups and what their shapes hold.
constexpr qsizetype nestingBudget = 256;
// Elements the walk reads between looks at the stop.
constexpr qint64 stopInterval = 256;
constexpr double emuPerPoint = 12'700;

//! The package is not one a strict reader accepts.
struct Refused {};

void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested())
        throw TransportError::cancelled();
}

[[noreturn]] void throwTooLarge() {
    throw PackageArchive::ReadError(QStringLiteral("演示文稿过大。"));
}

//! What one conversion may keep of the deck, whatever its parts ask for: shapes to draw, the
//! page's markup (pictures have their own read budget) and the nesting of what it reads; and
//! the work it does, with the stop looked at as it goes.
class Budget {
public:
    Budget(const std::stop_token& stop, Work* work) : m_stop(stop), m_work(work ? work : &m_own) {}

    void takeShape() { take(m_shapes, 1); }
    void takeMarkup(qsizetype characters) { take(m_markup, characters); }
    //! One more element read, with `open` elements and `groups` groups open around it.
    void takeElement(qsizetype open, qsizetype groups) {
        if (open > nestingBudget || groups > groupDepthBudget)
            throwTooLarge();
        if (++m_work->elements % stopInterval != 0)
            return;
        if (m_work->looked)
            m_work->looked(*m_work);
        throwIfStopped(m_stop);
    }
    void placedGroup() { ++m_work->groups; }

private:
    static void take(qint64& left, qint64 amount) {
        left -= amount;
        if (left < 0)
            throwTooLarge();
    }

    qint64 m_shapes = shapeBudget;
    qint64 m_markup = markupBudget;
    std::stop_token m_stop;
    Work m_own;
    Work* m_work;
};

struct Relationship {
    QString type; // the last component of the relationship type
    QString target;
};

//! A target relative to the folder of `part`, as a package path; empty when it leaves the root.
QString resolved(const QString& part, const QString& target) {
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

std::optional<QHash<QString, Relationship>> Package::relationships(const QString& part) {
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    const QString rels = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
                         QStringLiteral(".rels");
    if (!has(rels))
        return std::nullopt;
    QHash<QString, Relationship> found;
    Xml xml(this->part(rels));
    while (xml.next()) {
        if (!xml.start() || xml.name() != QLatin1String("Relationship") ||
            xml.attribute("TargetMode") == QLatin1String("External"))
            continue;
        found.insert(xml.attribute("Id"), {xml.attribute("Type").section(QLatin1Char('/'), -1),
                                           resolved(part, xml.attribute("Target"))});
    }
    return found;
}

//! The first target of a relationship type; empty without one.
QString targetOf(const QHash<QString, Relationship>& relationships, QLatin1String type) {
    for (const Relationship& relationship : relationships) {
        if (relationship.type == type)
            return relationship.target;
    }
    return {};
}

//! A shape id is a 32-bit unsigned number.
void checkShapeID(const QString& id) {
    bool number = false;
    const qulonglong value = id.toULongLong(&number);
    if (!number || value > std::numeric_limits<quint32>::max())
        throw Refused{};
}

double number(const QString& text, double fallback = 0) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : fallback;
}

QString points(double emu) {
    return QString::number(emu / emuPerPoint, 'g', 7) + QStringLiteral("pt");
}

//! A colour as the page writes it, "#" and six hex digits; anything else is no colour, so that
//! nothing of the package reaches a style but numbers and these.
QString hex(const QString& value) {
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    return digits.match(value).hasMatch() ? QLatin1Char('#') + value : QString();
}

QString escaped(const QString& text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

//! What a master gives its slides: the theme's colours under its names for them, and the list
//! styles of its title and body placeholders.
//! A background or fill as CSS, or a picture by its relationship id.
struct Fill {
    QString css;
    QString picture;

    bool empty() const { return css.isEmpty() && picture.isEmpty(); }
};

//! The colour a theme's fill styles leave to whoever refers to them.
const QString placeholderColour = QStringLiteral("phClr");

//! A theme's line style: its width in EMU and its colour.
struct LineStyle {
    double width = 12'700;
    QString colour;
};

//! An outer or inner shadow ("a:outerShdw", "a:innerShdw"): its offset and blur in EMU, its
//! colour.
struct Shadow {
    double x = 0, y = 0, blur = 0;
    QString colour;
    bool inner = false;

    //! As one of CSS's box shadows (inner ones inset), or a text shadow.
    QString css() const {
        return (inner ? QStringLiteral("inset ") : QString()) + points(x) + QLatin1Char(' ') +
               points(y) + QLatin1Char(' ') + points(blur) + QLatin1Char(' ') + colour;
    }
};

//! Shadows as CSS: all as a box's, inner ones inset; the outer ones as text's, or as drawing
//! filters (whose blur is half a box shadow's).
QString boxShadow(const QList<Shadow>& shadows) {
    QStringList css;
    for (const Shadow& shadow : shadows)
        css.append(shadow.css());
    return css.join(QLatin1Char(','));
}

QString textShadow(const QList<Shadow>& shadows) {
    QStringList css;
    for (const Shadow& shadow : shadows) {
        if (!shadow.inner)
            css.append(shadow.css());
    }
    return css.join(QLatin1Char(','));
}

QString dropShadow(const QList<Shadow>& shadows) {
    QString css;
    for (Shadow shadow : shadows) {
        if (shadow.inner)
            continue;
        shadow.blur /= 2;
        css += QStringLiteral("drop-shadow(") + shadow.css() + QStringLiteral(") ");
    }
    return css.trimmed();
}

//! One part of a table style ("a:wholeTbl", "a:firstRow" …), each look unset where it names
//! none: its cells' fill, their borders (left, right, top, bottom, then inside across and
//! down; no colour for none) and their text.
struct TableRegion {
    std::optional<QString> fill;
    std::array<std::optional<LineStyle>, 6> borders;
    std::optional<QString> textColour;
    std::optional<bool> bold, italic;
};

//! A table style's parts by their names.
using TableStyle = QHash<QString, TableRegion>;

struct Palette {
    QHash<QString, QString> colours;  // "accent1" → "#4472c4"
    QHash<QString, QString> mappings; // "tx1" → "dk1"
    SlideText::Levels title;
    SlideText::Levels body;
    QList<Fill> backgrounds;       // the theme's, in the order a reference counts them
    QList<Fill> fills;             // the theme's fill styles, for shapes' references
    QList<LineStyle> lines;        // and its line styles
    QHash<QString, QString> fonts; // the theme's typefaces: "+mj-lt" → "Calibri Light"
    SlideText::Levels defaults;    // the presentation's default text style, in these colours
    QHash<QString, TableStyle> tableStyles; // the presentation's, by their ids, in these colours
    QList<QList<Shadow>> effects;           // the theme's effect styles, for shapes' references

    QString scheme(const QString& name) const { return colours.value(mappings.value(name, name)); }
};

bool isColour(QStringView name) {
    return name == QLatin1String("srgbClr") || name == QLatin1String("sysClr") ||
           name == QLatin1String("schemeClr");
}

//! The colour an "a:srgbClr", "a:sysClr" or "a:schemeClr" element names, its modifiers
//! applied; the placeholder colour keeps its modifiers until it is known. Empty for other
//! elements; the reader then stands after the element's end.
QString readColour(Xml& xml, const Palette& palette) {
    const QStringView name = xml.name();
    if (!isColour(name))
        return {};
    const QString value = xml.attribute("val");
    const QString base = name == QLatin1String("srgbClr")  ? hex(value)
                         : name == QLatin1String("sysClr") ? hex(xml.attribute("lastClr"))
                         : value == placeholderColour      ? placeholderColour
                                                           : palette.scheme(value);
    QString modifiers;
    for (int depth = 0; xml.within(depth);) {
        if (depth == 1 && xml.in(drawingNS) && SlideColour::isModifier(xml.name()))
            modifiers += SlideColour::modifier(xml.name(), number(xml.attribute("val")));
    }
    if (base == placeholderColour)
        return base + modifiers;
    return modifiers.isEmpty() ? base : SlideColour::modified(base, modifiers);
}

//! `css` with the placeholder colour, and its modifiers, taken as `colour`.
QString withPlaceholder(const QString& css, const QString& colour) {
    static const QRegularExpression placeholder(placeholderColour +
                                                QStringLiteral("((?:/[A-Za-z]+=[-0-9.e+]+)*)"));
    QString result;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(css)) {
        result += css.mid(at, match.capturedStart() - at);
        result += SlideColour::modified(colour, match.capturedView(1));
        at = match.capturedEnd();
    }
    return result + css.mid(at);
}

QString decimal(double value) {
    return QString::number(value, 'g', 6);
}

//! How far a circular gradient reaches: half its box's diagonal, which a box states as this
//! custom property wherever the centre stands; without it, the farthest corner.
const QString halfDiagonal = QStringLiteral("--half-diagonal");

//! A gradient's stops in CSS: out from `centre` (an "at" position, none for the middle) in
//! a circle or an ellipse, or along a line at `angle` degrees clockwise from the
//! left-to-right direction.
struct Gradient {
    QStringList stops;
    double angle = 0;
    bool radial = false;
    bool circle = false;
    QString centre;

    QString css() const {
        if (stops.size() < 2)
            return stops.value(0).section(QLatin1Char(' '), 0, 0);
        const QString joined = stops.join(QLatin1Char(','));
        if (!radial)
            return QStringLiteral("linear-gradient(") + decimal(angle + 90) +
                   QStringLiteral("deg,") + joined + QLatin1Char(')');
        QString shape;
        // An office suite ends a circle half the box's diagonal out: the farthest corner only
        // from the box's middle.
        if (circle)
            shape = centre.isEmpty() ? QStringLiteral("circle farthest-corner")
                                     : QStringLiteral("circle var(") + halfDiagonal +
                                           QStringLiteral(",farthest-corner)");
        if (!centre.isEmpty())
            shape += QStringLiteral(" at ") + centre;
        return QStringLiteral("radial-gradient(") +
               (shape.isEmpty() ? QString() : shape.trimmed() + QLatin1Char(',')) + joined +
               QLatin1Char(')');
    }
};

//! A fill as the background of a box of `width` by `height` EMU, with the reach of a circular
//! gradient in it.
QString backgroundStyle(const QString& fill, double width, double height) {
    QString style = QStringLiteral(";background:") + fill;
    if (fill.contains(halfDiagonal))
        style += QLatin1Char(';') + halfDiagonal + QLatin1Char(':') +
                 points(std::hypot(width, height) / 2);
    return style;
}

//! The middle of a path gradient's focus ("a:fillToRect", insets from each side in
//! thousandths of a per cent) as a CSS position; none for the box's middle.
QString focus(const Xml& xml) {
    const double left = number(xml.attribute("l")), right = number(xml.attribute("r"));
    const double top = number(xml.attribute("t")), bottom = number(xml.attribute("b"));
    const double x = (left + 100'000 - right) / 2'000, y = (top + 100'000 - bottom) / 2'000;
    if (x == 50 && y == 50)
        return {};
    return decimal(x) + QStringLiteral("% ") + decimal(y) + QLatin1Char('%');
}

//! A pattern's tile in its colours, black on white where it names none; one of the theme's in
//! the colour it leaves to a reference is drawn as its background colour.
QString patternCSS(const QString& preset, const QString& foreground, const QString& background) {
    const QString front = foreground.isEmpty() ? QStringLiteral("#000000") : foreground;
    const QString back = background.isEmpty() ? QStringLiteral("#FFFFFF") : background;
    if (front.startsWith(placeholderColour) || back.startsWith(placeholderColour))
        return back;
    const QString tile = SlidePattern::background(preset, front, back);
    return tile.isEmpty() ? back : tile;
}

//! A fill ("a:solidFill", "a:gradFill", "a:pattFill", "a:blipFill"); the reader then stands
//! after its end.
Fill readFill(Xml& xml, const Palette& palette) {
    const QStringView kind = xml.name();
    const bool gradientFill = kind == QLatin1String("gradFill");
    const bool pattern = kind == QLatin1String("pattFill");
    const QString preset = xml.attribute("prst");
    Fill fill;
    Gradient gradient;
    QString position;
    std::array<QString, 2> patternColours; // foreground, background
    bool patternBackground = false;
    for (int depth = 0; xml.within(depth);) {
        if (!xml.in(drawingNS))
            continue;
        const QStringView name = xml.name();
        if (isColour(name)) {
            const QString colour = readColour(xml, palette);
            --depth; // read to its end
            if (gradientFill && depth == 2)
                gradient.stops.append(colour + QLatin1Char(' ') + position);
            else if (!gradientFill && !pattern && depth == 0 && fill.css.isEmpty())
                fill.css = colour;
            else if (pattern && depth == 1)
                patternColours[patternBackground] = colour;
        } else if (pattern && depth == 1) {
            patternBackground = name == QLatin1String("bgClr");
        } else if (gradientFill && depth == 2 && name == QLatin1String("gs")) {
            position = decimal(number(xml.attribute("pos")) / 1000) + QLatin1Char('%');
        } else if (gradientFill && depth == 1 && name == QLatin1String("lin")) {
            gradient.angle = number(xml.attribute("ang")) / 60'000;
        } else if (gradientFill && depth == 1 && name == QLatin1String("path")) {
            gradient.radial = true;
            gradient.circle = xml.attribute("path") == QLatin1String("circle");
        } else if (gradientFill && depth == 2 && name == QLatin1String("fillToRect")) {
            gradient.centre = focus(xml);
        } else if (!gradientFill && depth == 1 && name == QLatin1String("blip")) {
            fill.picture = xml.attribute(officeRelationshipsNS, "embed");
        }
    }
    if (gradientFill)
        fill.css = gradient.css();
    if (pattern)
        fill.css = patternCSS(preset, patternColours[0], patternColours[1]);
    return fill;
}

//! The fills of a style list; the reader then stands after its end. A theme's pictures are
//! its own and not the sheets', so they are left out.
QList<Fill> readFills(Xml& xml, const Palette& palette) {
    QList<Fill> fills;
    for (int depth = 0; xml.within(depth);) {
        if (depth == 1) {
            fills.append(readFill(xml, palette));
            fills.last().picture.clear();
            --depth; // read to its end
        }
    }
    return fills;
}

//! The line styles of a theme ("a:lnStyleLst"); the reader then stands after its end.
QList<LineStyle> readLines(Xml& xml, const Palette& palette) {
    QList<LineStyle> lines;
    for (int depth = 0; xml.within(depth);) {
        if (depth == 1 && xml.is(drawingNS, "ln")) {
            lines.append(LineStyle{number(xml.attribute("w"), 12'700), {}});
        } else if (depth == 2 && !lines.isEmpty() && xml.is(drawingNS, "solidFill")) {
            lines.last().colour = readFill(xml, palette).css;
            --depth; // read to its end
        }
    }
    return lines;
}

//! A shadow's offset and blur reach at most this far (100 points), whatever a part asks for.
constexpr double shadowReach = 1'270'000;

//! An "a:effectLst": its first outer and first inner shadow, the others' effects left out; the
//! reader then stands after its end.
QList<Shadow> readEffects(Xml& xml, const Palette& palette) {
    QList<Shadow> shadows;
    bool outer = false, inner = false;
    for (int depth = 0; xml.within(depth);) {
        if (depth != 1 || !xml.in(drawingNS))
            continue;
        const bool isInner = xml.name() == QLatin1String("innerShdw");
        if ((!isInner && xml.name() != QLatin1String("outerShdw")) || (isInner ? inner : outer))
            continue;
        (isInner ? inner : outer) = true;
        const double distance = std::clamp(number(xml.attribute("dist")), 0.0, shadowReach);
        const double direction = qDegreesToRadians(number(xml.attribute("dir")) / 60'000);
        // In whole EMU, so that a shadow straight down is not a hair to the side.
        Shadow shadow{
            std::round(distance * std::cos(direction)), std::round(distance * std::sin(direction)),
            std::clamp(number(xml.attribute("blurRad")), 0.0, shadowReach), QString(), isInner};
        for (int inside = 0; xml.within(inside);) {
            if (inside == 1 && isColour(xml.name())) {
                shadow.colour = readColour(xml, palette);
                --inside; // read to its end
            }
        }
        --depth; // read to its end
        if (!shadow.colour.isEmpty())
            shadows.append(shadow);
    }
    return shadows;
}

//! A theme's effect styles ("a:effectStyleLst"): the shadows of each; the reader then stands
//! after its end.
QList<QList<Shadow>> readEffectStyles(Xml& xml, const Palette& palette) {
    QList<QList<Shadow>> styles;
    for (int depth = 0; xml.within(depth);) {
        if (depth == 1 && xml.is(drawingNS, "effectStyle")) {
            styles.append(QList<Shadow>());
        } else if (depth == 2 && !styles.isEmpty() && xml.is(drawingNS, "effectLst")) {
            styles.last() = readEffects(xml, palette);
            --depth; // read to its end
        }
    }
    return styles;
}

//! A style reference's colour ("a:fillRef", "a:lnRef", "a:fontRef"): that of its first colour
//! child; the reader then stands after its end.
QString referenceColour(Xml& xml, const Palette& palette) {
    QString colour;
    for (int depth = 0; xml.within(depth);) {
        if (depth == 1 && isColour(xml.name())) {
            const QString read = readColour(xml, palette);
            --depth; // read to its end
            if (colour.isEmpty())
                colour = read;
        }
    }
    return colour;
}

//! One border of a table style ("a:left" …: its "a:ln" or "a:lnRef"); the reader then stands
//! after its end.
LineStyle readTableBorder(Xml& xml, const Palette& palette) {
    LineStyle border;
    for (int depth = 0; xml.within(depth);) {
        if (depth == 1 && xml.is(drawingNS, "ln")) {
            border.width = number(xml.attribute("w"), border.width);
        } else if (depth == 2 && xml.is(drawingNS, "solidFill")) {
            border.colour = readFill(xml, palette).css;
            --depth; // read to its end
        } else if (depth == 1 && xml.is(drawingNS, "lnRef")) {
            const qsizetype index = xml.attribute("idx").toInt() - 1;
            const QString colour = referenceColour(xml, palette);
            --depth; // read to its end
            if (index >= 0 && index < palette.lines.size()) {
                border.width = palette.lines[index].width;
                border.colour = withPlaceholder(palette.lines[index].colour, colour);
            }
        }
    }
    return border;
}

//! One part of a table style; the reader then stands after its end.
TableRegion readTableRegion(Xml& xml, const Palette& palette) {
    static const QStringList sides{"left", "right", "top", "bottom", "insideH", "insideV"};
    TableRegion region;
    const auto onOff = [&](const char* name) -> std::optional<bool> {
        const QString value = xml.attribute(name);
        if (value.isEmpty())
            return std::nullopt;
        return value == QLatin1String("on");
    };
    bool text = false;
    for (int depth = 0; xml.within(depth);) {
        if (!xml.in(drawingNS))
            continue;
        const QStringView name = xml.name();
        if (depth == 1) {
            text = name == QLatin1String("tcTxStyle");
            if (text) {
                region.bold = onOff("b");
                region.italic = onOff("i");
            }
        } else if (text && isColour(name)) {
            // Its own colour before that of its font reference.
            const bool own = depth == 2;
            const QString colour = readColour(xml, palette);
            --depth; // read to its end
            if (own || !region.textColour)
                region.textColour = colour;
        } else if (depth == 3 && sides.contains(name)) {
            region.borders[sides.indexOf(name)] = readTableBorder(xml, palette);
            --depth; // read to its end
        } else if (depth == 3 && name == QLatin1String("noFill")) {
            region.fill = QString();
        } else if (depth == 3 &&
                   (name == QLatin1String("solidFill") || name == QLatin1String("gradFill") ||
                    name == QLatin1String("pattFill"))) {
            region.fill = readFill(xml, palette).css;
            --depth; // read to its end
        } else if (depth == 2 && name == QLatin1String("fillRef")) {
            const qsizetype index = xml.attribute("idx").toInt() - 1;
            const QString colour = referenceColour(xml, palette);
            --depth; // read to its end
            if (index >= 0 && index < palette.fills.size())
                region.fill = withPlaceholder(palette.fills[index].css, colour);
        }
    }
    return region;
}

//! The presentation's table styles ("a:tblStyleLst") by their ids.
QHash<QString, TableStyle> readTableStyles(const QByteArray& part, const Palette& palette) {
    QHash<QString, TableStyle> styles;
    if (part.isEmpty())
        return styles;
    Xml xml(part);
    while (xml.next()) {
        if (!xml.start() || !xml.is(drawingNS, "tblStyle"))
            continue;
        TableStyle& style = styles[xml.attribute("styleId")];
        for (int depth = 0; xml.within(depth);) {
            if (depth == 1 && xml.in(drawingNS)) {
                style.insert(xml.name().toString(), readTableRegion(xml, palette));
                --depth; // read to its end
            }
        }
    }
    return styles;
}

Palette themeColours(const QByteArray& theme) {
    static const QSet<QString> names{"dk1",     "lt1",     "dk2",     "lt2",
                                     "accent1", "accent2", "accent3", "accent4",
                                     "accent5", "accent6", "hlink",   "folHlink"};
    Palette palette;
    palette.mappings = {{"bg1", "lt1"}, {"tx1", "dk1"}, {"bg2", "lt2"}, {"tx2", "dk2"}};
    Xml xml(theme);
    QString current;
    QString fonts; // the reference prefix of the theme's fonts being read
    while (xml.next()) {
        if (!xml.start() || !xml.in(drawingNS))
            continue;
        const QString name = xml.name().toString();
        if (names.contains(name))
            current = name;
        else if (name == QLatin1String("majorFont") || name == QLatin1String("minorFont"))
            fonts = name.startsWith(QLatin1String("maj")) ? QStringLiteral("+mj-")
                                                          : QStringLiteral("+mn-");
        else if (!fonts.isEmpty() &&
                 (name == QLatin1String("latin") || name == QLatin1String("ea")))
            palette.fonts.insert(
                fonts + (name == QLatin1String("ea") ? QStringLiteral("ea") : QStringLiteral("lt")),
                xml.attribute("typeface"));
        else if (name == QLatin1String("fontScheme") || name == QLatin1String("fmtScheme"))
            current.clear(); // the scheme's colours end; the styles' own follow
        else if (!current.isEmpty() && name == QLatin1String("srgbClr"))
            palette.colours.insert(current, hex(xml.attribute("val")));
        else if (!current.isEmpty() && name == QLatin1String("sysClr"))
            palette.colours.insert(current, hex(xml.attribute("lastClr")));
        else if (name == QLatin1String("bgFillStyleLst"))
            palette.backgrounds = readFills(xml, palette);
        else if (name == QLatin1String("fillStyleLst"))
            palette.fills = readFills(xml, palette);
        else if (name == QLatin1String("lnStyleLst"))
            palette.lines = readLines(xml, palette);
        else if (name == QLatin1String("effectStyleLst"))
            palette.effects = readEffectStyles(xml, palette);
    }
    return palette;
}

//! A typeface as the page may name it: a theme's font resolved, and nothing but letters,
//! digits, blanks, hyphens and underscores, so that no other text reaches a style.
QString family(const QString& typeface, const Palette& palette) {
    QString name = typeface.startsWith(QLatin1Char('+')) ? palette.fonts.value(typeface) : typeface;
    name.removeIf([](QChar character) {
        return !character.isLetterOrNumber() && character != QLatin1Char(' ') &&
               character != QLatin1Char('-') && character != QLatin1Char('_');
    });
    return name.trimmed();
}

//! A run's typefaces ahead of the slide's: the web engine finds each by fontconfig or takes the
//! next in the list. One not installed falls to the system's sans-serif family, as an office
//! suite draws it, and the slide's CJK family stays last for what that family lacks.
QString fontFamily(const std::array<QString, 2>& typefaces) {
    QString families;
    for (const QString& typeface : typefaces) {
        if (!typeface.isEmpty())
            families += QLatin1Char('\'') + typeface + QStringLiteral("',");
    }
    return families.isEmpty() ? QString()
                              : QStringLiteral(";font-family:") + families +
                                    QStringLiteral("sans-serif,'Noto Sans CJK SC'");
}

//! Spacing in points ("a:spcPts", in hundredths) or in lines ("a:spcPct", in thousandths of
//! a per cent).
void readSpacing(const Xml& xml, std::optional<SlideText::Spacing>& spacing) {
    const double value = std::clamp(number(xml.attribute("val")), 0.0, 1'000'000.0);
    if (xml.name() == QLatin1String("spcPts"))
        spacing = SlideText::Spacing{value / 100, false};
    else if (xml.name() == QLatin1String("spcPct"))
        spacing = SlideText::Spacing{value / 100'000, true};
}

//! One list level's properties (an "a:lvlNpPr" or a paragraph's "a:pPr"); the reader then
//! stands after its end.
SlideText::Level readLevel(Xml& xml, const Palette& palette) {
    SlideText::Level level;
    const auto length = [&](const char* name) -> std::optional<double> {
        bool ok = false;
        const double value = xml.attribute(name).toDouble(&ok);
        return ok ? std::optional(value) : std::nullopt;
    };
    level.margin = length("marL");
    level.indent = length("indent");
    if (!xml.attribute("algn").isEmpty())
        level.align = xml.attribute("algn");
    bool bulletColour = false;
    bool runProperties = false;
    std::optional<SlideText::Spacing>* spacing = nullptr;
    for (int depth = 0; xml.within(depth);) {
        if (!xml.in(drawingNS))
            continue;
        if (depth == 2 && spacing)
            readSpacing(xml, *spacing);
        if (depth == 2 && runProperties && xml.name() == QLatin1String("latin"))
            level.latinTypeface = xml.attribute("typeface");
        else if (depth == 2 && runProperties && xml.name() == QLatin1String("ea"))
            level.eastAsianTypeface = xml.attribute("typeface");
        if (depth == 3 && runProperties && isColour(xml.name())) {
            const QString colour = readColour(xml, palette);
            --depth; // read to its end
            if (!level.colour && !colour.isEmpty())
                level.colour = colour;
            continue;
        }
        if (depth == 2 && bulletColour && isColour(xml.name())) {
            const QString colour = readColour(xml, palette);
            --depth; // read to its end
            if (!level.bulletColour && !colour.isEmpty())
                level.bulletColour = colour;
            continue;
        }
        if (depth != 1)
            continue;
        const QStringView name = xml.name();
        bulletColour = name == QLatin1String("buClr");
        runProperties = name == QLatin1String("defRPr");
        spacing = name == QLatin1String("spcBef")   ? &level.before
                  : name == QLatin1String("spcAft") ? &level.after
                  : name == QLatin1String("lnSpc")  ? &level.lineSpacing
                                                    : nullptr;
        if (name == QLatin1String("buNone"))
            level.bullet = SlideText::Bullet{};
        else if (name == QLatin1String("buChar"))
            level.bullet = {SlideText::Bullet::Character, xml.attribute("char"), 1};
        else if (name == QLatin1String("buAutoNum"))
            level.bullet = {SlideText::Bullet::Number, xml.attribute("type"),
                            std::clamp(xml.attribute("startAt").toInt(), 1, 32'767)};
        else if (name == QLatin1String("buFont"))
            level.font = xml.attribute("typeface");
        else if (name == QLatin1String("buSzPct") && length("val"))
            level.bulletScale = std::clamp(*length("val"), 25'000.0, 400'000.0) / 100'000;
        else if (name == QLatin1String("defRPr") && length("sz"))
            level.size = *length("sz") / 100;
    }
    return level;
}

//! The levels of a list style ("a:lstStyle", "p:titleStyle" …); the reader then stands after
//! its end.
SlideText::Levels readLevels(Xml& xml, const Palette& palette) {
    static const QRegularExpression levelName(QStringLiteral("^lvl([1-9])pPr$"));
    SlideText::Levels levels;
    for (int depth = 0; xml.within(depth);) {
        const QRegularExpressionMatch level = levelName.match(xml.name());
        if (depth == 1 && xml.in(drawingNS) && level.hasMatch()) {
            levels[level.captured(1).toInt() - 1] = readLevel(xml, palette);
            --depth; // read to its end
        }
    }
    return levels;
}

struct Frame {
    double x = 0, y = 0, width = 0, height = 0;
};

//! A transform's flips, each a mirror image across the frame's middle.
struct Flips {
    bool horizontal = false, vertical = false;
};

bool flag(const QString& value) {
    return value == QLatin1String("1") || value == QLatin1String("true");
}

//! A group's own frame, flips and rotation (degrees clockwise about its middle), and the frame
//! its children are placed in.
struct Group {
    Frame frame, child;
    Flips flips;
    double rotation = 0;
};

//! Where the groups around a shape take it, all levels made into one when each group opens, so
//! that a shape is placed once however deep it lies: its middle carried by one affine map, its
//! size scaled, its flips and its rotation (turned the other way by a single mirror) added.
struct Placement {
    QTransform middle;
    double scaleX = 1, scaleY = 1;
    Flips flips;
    bool mirrored = false;
    double rotation = 0;

    //! This placement after that of `group`, one level inside it.
    Placement inside(const Group& group) const {
        const Frame& outer = group.frame;
        const double sx = group.child.width > 0 ? outer.width / group.child.width : 1;
        const double sy = group.child.height > 0 ? outer.height / group.child.height : 1;
        // The child frame's middle into the group's frame, mirrored across it by a flip.
        const double mx = group.flips.horizontal ? -sx : sx;
        const double my = group.flips.vertical ? -sy : sy;
        const double dx = group.flips.horizontal ? outer.x + outer.width + group.child.x * sx
                                                 : outer.x - group.child.x * sx;
        const double dy = group.flips.vertical ? outer.y + outer.height + group.child.y * sy
                                               : outer.y - group.child.y * sy;
        QTransform level(mx, 0, 0, my, dx, dy);
        // Then turned about the group's middle.
        if (group.rotation != 0) {
            const QPointF centre(outer.x + outer.width / 2, outer.y + outer.height / 2);
            level *= QTransform::fromTranslate(-centre.x(), -centre.y()) *
                     QTransform().rotate(group.rotation) *
                     QTransform::fromTranslate(centre.x(), centre.y());
        }
        Placement placement;
        placement.middle = level * middle;
        placement.scaleX = scaleX * sx;
        placement.scaleY = scaleY * sy;
        placement.flips = {flips.horizontal != group.flips.horizontal,
                           flips.vertical != group.flips.vertical};
        const bool mirror = group.flips.horizontal != group.flips.vertical;
        placement.mirrored = mirrored != mirror;
        placement.rotation = rotation + (mirrored ? -group.rotation : group.rotation);
        return placement;
    }

    Frame placed(const Frame& frame) const {
        const QPointF centre =
            middle.map(QPointF(frame.x + frame.width / 2, frame.y + frame.height / 2));
        const double width = frame.width * scaleX, height = frame.height * scaleY;
        return {centre.x() - width / 2, centre.y() - height / 2, width, height};
    }
};

struct Shape {
    std::optional<Frame> frame;
    double rotation = 0;
    Flips flips;
    QString geometry; // the preset's name
    //! Its preset's adjustments ("adj1" or "adj", "adj2", "adj3"), in 1/100000 (of its width,
    //! height or shorter side).
    std::array<std::optional<double>, 3> adjustments;
    bool connector = false;
    QStringList placeholder; // lookup keys, best first
    QString fill;
    QString fillPicture;  // a picture filling the shape, by its relationship id
    bool ownFill = false; // its properties name a fill, none included: no style reference's
    bool ownLine = false; // and its outline's
    bool ownLineWidth = false;
    bool ownEffects = false; // its properties name its effects: no style reference's
    QList<Shadow> shadows;
    QString textColour; // its style reference's, for runs that name none
    QString lineColour;
    double lineWidth = 12'700;
    QList<double> dashes; // dash and gap lengths, in line widths; none for a solid line
    QString cap;          // the line's ends as SVG names them; none for round ones
    //! What a line draws at one of its ends ("a:headEnd", "a:tailEnd").
    struct LineEnd {
        QString kind;          // "triangle", "stealth", "diamond", "oval", "arrow"; none for none
        QString width, length; // "sm", "med", "lg"
    };
    std::array<LineEnd, 2> ends; // at its start and its end
    bool line = false;
    bool text = false;
    bool table = false;
    QList<double> columns; // a table's column widths
    QString anchor;
    double insets[4] = {45'720, 91'440, 45'720, 91'440}; // top, right, bottom, left
    QString paragraphs;
    QString image;
    //! A custom geometry's paths in SVG, each over its own width and height in EMU.
    struct Path {
        double width = 0, height = 0;
        QString data;
    };
    QList<Path> paths;
    //! Its own list style, if it has one; shared with the sheet's placeholders.
    std::shared_ptr<const SlideText::Levels> levels;
    bool shrinks = false;     // its text is shrunk on overflow, else it overflows the box
    double fontScale = 1;     // what shrinking on overflow left of its text's size
    double lineReduction = 0; // and of its lines' spacing
};

//! Which of a shape's adjustments a guide's name sets; -1 for none.
int adjustmentIndex(const QString& name) {
    static const QStringList names{"adj1", "adj2", "adj3"};
    return name == QLatin1String("adj") ? 0 : int(names.indexOf(name));
}

//! A preset dash ("a:prstDash") as dash and gap lengths in line widths; none for a solid line.
QList<double> presetDashes(const QString& name) {
    static const QHash<QString, QList<double>> dashes{{"dot", {1, 3}},
                                                      {"dash", {4, 3}},
                                                      {"lgDash", {8, 3}},
                                                      {"dashDot", {4, 3, 1, 3}},
                                                      {"lgDashDot", {8, 3, 1, 3}},
                                                      {"lgDashDotDot", {8, 3, 1, 3, 1, 3}},
                                                      {"sysDash", {3, 1}},
                                                      {"sysDot", {1, 1}},
                                                      {"sysDashDot", {3, 1, 1, 1}},
                                                      {"sysDashDotDot", {3, 1, 1, 1, 1, 1}}};
    return dashes.value(name);
}

//! A line's cap ("rnd", "sq", "flat") as SVG's stroke-linecap; none for another.
QString lineCap(const QString& cap) {
    static const QHash<QString, QString> caps{{"rnd", "round"}, {"sq", "square"}, {"flat", "butt"}};
    return caps.value(cap);
}

//! A line, connector or elbow connector: drawn along its frame, not as a box around it.
bool drawnAsLine(const Shape& shape) {
    static const QSet<QString> lines{"line",
                                     "straightConnector1",
                                     "bentConnector2",
                                     "bentConnector3",
                                     "bentConnector4",
                                     "bentConnector5",
                                     "curvedConnector2",
                                     "curvedConnector3",
                                     "curvedConnector4",
                                     "curvedConnector5"};
    return lines.contains(shape.geometry) ||
           (shape.connector && !shape.geometry.startsWith("rect"));
}

//! What a slide's fields show: its number (from the presentation's first), and the date and
//! time of its conversion.
struct Fields {
    int slide = 0; // none for a layout or master
    QDateTime now;
};

//! Where a layout's or master's slide number goes, for each slide to fill in: a character no
//! part can hold, as XML allows no control character but blanks.
const QString slideNumberMark = QStringLiteral("\x01");

//! Which of the date, footer and slide number a layout or master shows on its slides ("p:hf").
using Footers = std::array<bool, 3>;

//! A slide, layout or master: its background, its shapes, and its placeholders' frames.
struct Sheet {
    Fill background;
    //! Whether the shapes of the sheets it takes after are drawn behind its own.
    bool showsInheritedShapes = true;
    QList<Shape> shapes;
    QHash<QString, Frame> placeholders;
    //! The placeholders' own list styles; none for those without one.
    QHash<QString, std::shared_ptr<const SlideText::Levels>> placeholderLevels;
    //! The placeholders among its shapes, by their keys.
    QHash<QString, qsizetype> placeholderShapes;
    //! What it shows of the date, footer and slide number; unset without a word on them.
    std::optional<Footers> footers;
};

//! A table cell's own look, read from its properties after its text.
struct CellStyle {
    struct Border {
        double width = 12'700;
        QString colour; // none: no border on that side
    };
    QString fill;
    std::array<Border, 4> borders; // top, right, bottom, left
    std::array<double, 4> margins{45'720, 91'440, 45'720, 91'440};
    QString anchor;
    // What its table's style gives its text: its runs without a colour of their own take it.
    QString textColour;
    bool bold = false, italic = false;

    //! The side a border element ("a:lnT" …) draws; -1 for another element.
    static int side(QStringView name) {
        static const QStringList names{"lnT", "lnR", "lnB", "lnL"};
        return int(names.indexOf(name));
    }

    //! The cell's inline style.
    QString css() const {
        static const char* sides[] = {"top", "right", "bottom", "left"};
        static const QHash<QString, QString> alignments{{"ctr", "middle"}, {"b", "bottom"}};
        QString style = QStringLiteral("padding:") + points(margins[0]) + QLatin1Char(' ') +
                        points(margins[1]) + QLatin1Char(' ') + points(margins[2]) +
                        QLatin1Char(' ') + points(margins[3]) + QStringLiteral(";vertical-align:") +
                        alignments.value(anchor, QStringLiteral("top"));
        for (int side = 0; side < 4; ++side) {
            if (!borders[side].colour.isEmpty())
                style += QStringLiteral(";border-") + QLatin1String(sides[side]) +
                         QLatin1Char(':') + points(borders[side].width) +
                         QStringLiteral(" solid ") + borders[side].colour;
        }
        if (!fill.isEmpty())
            style += QStringLiteral(";background:") + fill;
        if (!textColour.isEmpty())
            style += QStringLiteral(";color:") + textColour;
        if (bold)
            style += QStringLiteral(";font-weight:bold");
        if (italic)
            style += QStringLiteral(";font-style:italic");
        return style;
    }
};

//! Which parts of its style a table shows ("a:tblPr").
struct TableLook {
    bool firstRow = false, lastRow = false, firstColumn = false, lastColumn = false;
    bool bandedRows = false, bandedColumns = false;
};

//! A cell read and waiting for its table's end, where its place in the table is known.
struct TableCell {
    qsizetype styleAt = 0; // where its style goes in the table's markup
    int row = 0, column = 0;
    CellStyle own;
    std::array<bool, 4> ownBorders{}; // top, right, bottom, left
    bool ownFill = false;
};

//! A cell's look under its table's style, the cell's own properties over it: the whole table,
//! then banded columns and rows, the last and first column, the last and first row.
CellStyle styledCell(const TableCell& cell, const TableStyle& style, const TableLook& look,
                     int rows, int columns) {
    CellStyle result = cell.own;
    result.fill.clear();
    result.borders = {};
    // `rowsAcross` and `columnsAcross`: the part holds more than the cell's row or column,
    // with inside lines between its cells.
    const auto apply = [&](const char* name, bool rowsAcross, bool columnsAcross) {
        const auto found = style.constFind(QLatin1String(name));
        if (found == style.cend())
            return;
        const TableRegion& region = *found;
        if (region.fill)
            result.fill = *region.fill;
        if (region.textColour)
            result.textColour = *region.textColour;
        result.bold = region.bold.value_or(result.bold);
        result.italic = region.italic.value_or(result.italic);
        const std::optional<LineStyle> sides[] = {
            rowsAcross && cell.row > 0 ? region.borders[4] : region.borders[2],
            columnsAcross && cell.column < columns - 1 ? region.borders[5] : region.borders[1],
            rowsAcross && cell.row < rows - 1 ? region.borders[4] : region.borders[3],
            columnsAcross && cell.column > 0 ? region.borders[5] : region.borders[0]};
        for (int side = 0; side < 4; ++side) {
            if (sides[side])
                result.borders[side] = {sides[side]->width, sides[side]->colour};
        }
    };
    apply("wholeTbl", true, true);
    const int bodyRow = cell.row - look.firstRow, bodyColumn = cell.column - look.firstColumn;
    if (look.bandedColumns && bodyColumn >= 0)
        apply(bodyColumn % 2 ? "band2V" : "band1V", true, false);
    if (look.bandedRows && bodyRow >= 0)
        apply(bodyRow % 2 ? "band2H" : "band1H", false, true);
    if (look.lastColumn && cell.column == columns - 1)
        apply("lastCol", true, false);
    if (look.firstColumn && cell.column == 0)
        apply("firstCol", true, false);
    if (look.lastRow && cell.row == rows - 1)
        apply("lastRow", false, true);
    if (look.firstRow && cell.row == 0)
        apply("firstRow", false, true);
    if (cell.ownFill)
        result.fill = cell.own.fill;
    for (int side = 0; side < 4; ++side) {
        if (cell.ownBorders[side])
            result.borders[side] = cell.own.borders[side];
    }
    return result;
}

//! What an open element is to the sheet's reader. Elements it reads nothing of, or reads only by
//! what they belong to, are Other.
enum class Part : quint8 {
    Other,
    Group,
    GroupProperties,
    GroupFrame,
    Shape,
    ShapeProperties,
    ShapeFrame,
    Geometry,
    Path,
    Outline,
    Fill,
    Table,
    Row,
    Cell,
    CellProperties,
    CellBorder,
    Text,
    Paragraph,
    Run,
    LineBreak, // read as a run: its properties give it its size
    RunProperties,
};

//! Reads one sheet. The open elements are kept as a stack of what each is, so nesting of any
//! depth needs no recursion.
class SheetReader {
public:
    //! `parents`: the sheets whose placeholders this one's take after, nearest first.
    //! `slide`: the number of the slide it reads and when its fields are filled in; none for
    //! a layout or master, whose slide numbers are marked for each slide to fill in.
    SheetReader(const QByteArray& bytes, const Palette& palette, Budget& budget,
                QList<const Sheet*> parents = {}, const Fields& slide = {})
        : m_xml(bytes), m_palette(palette), m_budget(budget), m_parents(std::move(parents)),
          m_fields(slide) {}

    Sheet read() {
        while (m_xml.next()) {
            if (m_xml.start())
                opened();
            else
                closed();
        }
        return std::move(m_sheet);
    }

private:
    void opened();
    void closed();
    void openedInShape();
    void openedInText();
    void openedCell();
    void openedCellProperties();
    //! One command or point of a custom geometry's path.
    void pathStep(QString& data);
    //! An arc ("a:arcTo") from the pen, in SVG; the pen then stands at its end.
    QString arc();
    void closeCell();
    //! A table's look and the style it names ("a:tblPr").
    void readTableProperties();
    //! Writes each cell's style into the table's markup, in its table style's parts.
    void closeTable();
    //! An offset ("off", "chOff") or a size ("ext", "chExt") into `frame`.
    void read(Frame& frame);
    void colour();
    void openedText();
    void openedParagraphProperties();
    QString bullet();
    void closeParagraph();
    void closeShape();
    //! A shape's references to the theme's fill, line and font styles ("p:style"), each in
    //! the colour it names; its own fill and outline come first.
    void readStyleReferences();
    //! A background's reference to one of the theme's, in the colour it names.
    void readBackgroundReference();
    //! A run's text as the page shows it: escaped, a field's filled in.
    QString fieldText(const QString& kept) const;
    //! Appends markup made of what was read, taken from the budget as it grows.
    void write(QString& markup, const QString& text);
    //! The list style a shape's text starts from: its placeholder's on the layout, then on the
    //! master, then the master's title or body style; none for other shapes.
    SlideText::Levels inheritedLevels() const;
    //! A run's size when it names none: its level's, else 18 points.
    double defaultSize() const;
    double scaled(double size) const { return size * m_shape->fontScale; }
    //! A run's colour: its own, else its level's unless its shape's style names one.
    QString runColour() const;
    //! A run's typefaces: its own, else its level's.
    std::array<QString, 2> runTypefaces() const;
    //! What the element `generations` above the one being read is; Other past the root.
    Part above(int generations = 1) const {
        const qsizetype at = m_open.size() - 1 - generations;
        return at >= 0 ? m_open[at] : Part::Other;
    }
    //! Whether the element being read lies inside one that is `part`.
    bool inside(Part part) const {
        return m_open.size() > 1 && m_open.lastIndexOf(part, m_open.size() - 2) >= 0;
    }
    //! The element being read is `part`, until its end.
    void enter(Part part) { m_open.last() = part; }
    //! The element being read was read to its end.
    void readToEnd() { m_open.removeLast(); }

    Xml m_xml;
    const Palette& m_palette;
    Budget& m_budget;
    QList<const Sheet*> m_parents;
    SlideText::Levels m_levels; // of the text being read
    SlideText::Level m_level;   // of the paragraph being read
    int m_levelIndex = 0;
    std::array<int, SlideText::levelCount> m_numbered{}; // paragraphs numbered so far, per level
    bool m_firstParagraph = false; // the paragraph being read is its text's first
    double m_firstRunSize = 0;
    QString m_firstRunColour;
    Sheet m_sheet;
    //! What each open element is, the root first: the one being read and what it belongs to.
    QList<Part> m_open;
    Group m_group;                 // the group whose properties are being read
    QList<Placement> m_placements; // one for each open group, the innermost last
    qsizetype m_cellStart = 0;
    bool m_mergedCell = false;
    CellStyle::Border* m_border = nullptr;
    CellStyle m_cellStyle;
    TableCell m_cell;                         // the cell being read
    QList<TableCell> m_cells;                 // the table's cells read so far
    const TableStyle* m_tableStyle = nullptr; // the style the table names; none without one
    TableLook m_tableLook;
    int m_row = -1, m_column = 0; // of the cell being read; its column counts the grid
    std::optional<Shape> m_shape;
    QPointF m_pen;          // where the path being read stands
    QPointF m_subpathStart; // and where its last "a:moveTo" went
    bool m_startsSubpath = false;
    QString* m_colour = nullptr;
    QString m_paragraphText;
    double m_endSize = 0;
    QString m_runStyle;
    double m_runSize = 0;
    QString m_runColour;
    QString m_runHighlight;
    QString m_runPattern;              // the background that fills its letters
    std::array<QString, 2> m_runFonts; // latin, East Asian
    QString m_runShadow;               // its outer shadow as a text shadow
    QString m_fieldType;               // of the run being read when it is a field
    Fields m_fields;
};

void SheetReader::opened() {
    m_open.append(Part::Other);
    m_budget.takeElement(m_open.size(), m_placements.size());
    if (m_xml.is(compatibilityNS, "Choice")) {
        // The fallback that follows is what a reader without the extension shows.
        m_xml.skip();
        readToEnd();
        return;
    }
    if (m_xml.is(presentationNS, "cNvPr"))
        checkShapeID(m_xml.attribute("id"));
    if (m_shape) {
        openedInShape();
        return;
    }
    if (m_xml.is(presentationNS, "grpSp")) {
        enter(Part::Group);
        m_group = Group();
        // Until its properties say otherwise, a group places its shapes where its parent does.
        m_placements.append(m_placements.isEmpty() ? Placement() : m_placements.last());
    } else if (m_xml.is(presentationNS, "grpSpPr") && !m_placements.isEmpty()) {
        enter(Part::GroupProperties);
    } else if (above() == Part::GroupProperties && m_xml.is(drawingNS, "xfrm")) {
        enter(Part::GroupFrame);
        m_group.flips = {flag(m_xml.attribute("flipH")), flag(m_xml.attribute("flipV"))};
        m_group.rotation = number(m_xml.attribute("rot")) / 60'000;
    } else if (above() == Part::GroupFrame && m_xml.in(drawingNS)) {
        const QStringView name = m_xml.name();
        if (name == QLatin1String("off") || name == QLatin1String("ext"))
            read(m_group.frame);
        else if (name == QLatin1String("chOff") || name == QLatin1String("chExt"))
            read(m_group.child);
    } else if (m_xml.is(presentationNS, "sp") || m_xml.is(presentationNS, "pic") ||
               m_xml.is(presentationNS, "cxnSp") || m_xml.is(presentationNS, "graphicFrame")) {
        enter(Part::Shape);
        m_shape = Shape();
        m_shape->connector = m_xml.is(presentationNS, "cxnSp");
        m_shape->line = m_shape->connector;
    } else if (m_open.size() == 1) {
        const QString shown = m_xml.attribute("showMasterSp");
        m_sheet.showsInheritedShapes =
            shown != QLatin1String("0") && shown != QLatin1String("false");
    } else if (m_xml.is(presentationNS, "bgPr")) {
        for (int depth = 0; m_xml.within(depth);) {
            if (depth == 1 && m_sheet.background.empty()) {
                m_sheet.background = readFill(m_xml, m_palette);
                --depth; // read to its end
            }
        }
        readToEnd();
    } else if (m_xml.is(presentationNS, "bgRef")) {
        readBackgroundReference();
    } else if (m_xml.is(presentationNS, "hf")) {
        // Each is shown unless it says otherwise.
        const auto shown = [&](const char* name) {
            const QString value = m_xml.attribute(name);
            return value != QLatin1String("0") && value != QLatin1String("false");
        };
        m_sheet.footers = Footers{shown("dt"), shown("ftr"), shown("sldNum")};
    }
}

void SheetReader::openedInShape() {
    Shape& shape = *m_shape;
    if (inside(Part::Text)) {
        openedInText();
    } else if (m_xml.is(presentationNS, "ph") && shape.placeholder.isEmpty()) {
        // A shape is one placeholder, its first: more would each add keys to look up.
        const QString type =
            m_xml.attribute("type").isEmpty() ? QStringLiteral("obj") : m_xml.attribute("type");
        if (!m_xml.attribute("idx").isEmpty())
            shape.placeholder.append(QStringLiteral("idx:") + m_xml.attribute("idx"));
        shape.placeholder.append(QStringLiteral("type:") + type);
        // A master names a centred title and a subtitle as a title and a body.
        if (type == QLatin1String("ctrTitle"))
            shape.placeholder.append(QStringLiteral("type:title"));
        else if (type == QLatin1String("subTitle"))
            shape.placeholder.append(QStringLiteral("type:body"));
    } else if (m_xml.is(presentationNS, "spPr")) {
        enter(Part::ShapeProperties);
    } else if ((m_xml.is(drawingNS, "xfrm") || m_xml.is(presentationNS, "xfrm")) && !shape.frame) {
        shape.rotation = number(m_xml.attribute("rot")) / 60'000;
        shape.flips = {flag(m_xml.attribute("flipH")), flag(m_xml.attribute("flipV"))};
        shape.frame = Frame();
        enter(Part::ShapeFrame);
    } else if (above() == Part::ShapeFrame && m_xml.in(drawingNS)) {
        read(*shape.frame);
    } else if (above() == Part::ShapeProperties && m_xml.is(drawingNS, "prstGeom")) {
        shape.geometry = m_xml.attribute("prst");
        // A line has an outline unless it says otherwise.
        shape.line = shape.line || drawnAsLine(shape);
    } else if (above(3) == Part::ShapeProperties && m_xml.is(drawingNS, "gd") &&
               adjustmentIndex(m_xml.attribute("name")) >= 0) {
        bool ok = false;
        const double value = m_xml.attribute("fmla").section(QLatin1Char(' '), -1).toDouble(&ok);
        if (ok)
            shape.adjustments[adjustmentIndex(m_xml.attribute("name"))] =
                std::clamp(value, -1e7, 1e7);
    } else if (above() == Part::ShapeProperties &&
               (m_xml.is(drawingNS, "gradFill") || m_xml.is(drawingNS, "pattFill") ||
                m_xml.is(drawingNS, "blipFill"))) {
        const Fill fill = readFill(m_xml, m_palette);
        shape.fill = fill.css;
        shape.fillPicture = fill.picture;
        shape.ownFill = true;
        readToEnd();
    } else if (above() == Part::ShapeProperties && m_xml.is(drawingNS, "effectLst")) {
        shape.shadows = readEffects(m_xml, m_palette);
        shape.ownEffects = true;
        readToEnd();
    } else if (above() == Part::ShapeProperties && m_xml.is(drawingNS, "custGeom")) {
        enter(Part::Geometry);
    } else if (inside(Part::Geometry) && m_xml.is(drawingNS, "path")) {
        enter(Part::Path);
        shape.paths.append({number(m_xml.attribute("w")), number(m_xml.attribute("h")), {}});
    } else if (inside(Part::Path) && m_xml.in(drawingNS)) {
        pathStep(shape.paths.last().data);
    } else if (inside(Part::ShapeProperties) && m_xml.is(drawingNS, "ln")) {
        enter(Part::Outline);
        shape.line = true;
        shape.ownLineWidth = !m_xml.attribute("w").isEmpty();
        shape.lineWidth = number(m_xml.attribute("w"), shape.lineWidth);
        shape.cap = lineCap(m_xml.attribute("cap"));
    } else if (above() == Part::Outline && m_xml.is(drawingNS, "noFill")) {
        shape.line = false;
        shape.ownLine = true;
    } else if (above() == Part::Outline &&
               (m_xml.is(drawingNS, "headEnd") || m_xml.is(drawingNS, "tailEnd"))) {
        shape.ends[m_xml.name() == QLatin1String("tailEnd")] = {
            m_xml.attribute("type"), m_xml.attribute("w"), m_xml.attribute("len")};
    } else if (above() == Part::Outline && m_xml.is(drawingNS, "prstDash")) {
        shape.dashes = presetDashes(m_xml.attribute("val"));
    } else if (above(2) == Part::Outline && m_xml.is(drawingNS, "ds")) {
        // Custom dashes are in thousandths of a per cent of the line's width.
        for (const char* length : {"d", "sp"})
            shape.dashes.append(std::clamp(number(m_xml.attribute(length)), 0.0, 1e7) / 100'000);
    } else if (above() == Part::ShapeProperties && m_xml.is(drawingNS, "noFill")) {
        shape.ownFill = true;
    } else if ((above() == Part::ShapeProperties || above() == Part::Outline) &&
               m_xml.is(drawingNS, "solidFill")) {
        const bool outline = above() == Part::Outline;
        enter(Part::Fill);
        (outline ? shape.ownLine : shape.ownFill) = true;
        m_colour = outline ? &shape.lineColour : &shape.fill;
    } else if (above() == Part::Shape && m_xml.is(presentationNS, "style")) {
        readStyleReferences();
    } else if (above() == Part::Cell && m_xml.is(drawingNS, "tcPr")) {
        openedCellProperties();
    } else if (above() == Part::CellProperties && m_xml.is(drawingNS, "solidFill")) {
        enter(Part::Fill);
        m_colour = &m_cellStyle.fill;
        m_cell.ownFill = true;
    } else if (above() == Part::CellProperties &&
               (m_xml.is(drawingNS, "gradFill") || m_xml.is(drawingNS, "pattFill"))) {
        m_cellStyle.fill = readFill(m_xml, m_palette).css;
        m_cell.ownFill = true;
        readToEnd();
    } else if (above() == Part::CellProperties && m_xml.is(drawingNS, "noFill")) {
        m_cell.ownFill = true;
    } else if (above() == Part::CellProperties && m_xml.in(drawingNS) &&
               CellStyle::side(m_xml.name()) >= 0) {
        enter(Part::CellBorder);
        m_cell.ownBorders[CellStyle::side(m_xml.name())] = true;
        m_border = &m_cellStyle.borders[CellStyle::side(m_xml.name())];
        m_border->width = number(m_xml.attribute("w"), m_border->width);
    } else if (above() == Part::CellBorder && m_xml.is(drawingNS, "solidFill")) {
        enter(Part::Fill);
        m_colour = &m_border->colour;
    } else if (inside(Part::Fill) && m_xml.in(drawingNS)) {
        colour();
    } else if (m_xml.is(drawingNS, "tbl")) {
        enter(Part::Table);
        shape.table = true;
        m_tableStyle = nullptr;
        m_tableLook = {};
        m_row = -1;
    } else if (above() == Part::Table && m_xml.is(drawingNS, "tblPr")) {
        readTableProperties();
    } else if (shape.table && m_xml.is(drawingNS, "gridCol")) {
        shape.columns.append(number(m_xml.attribute("w")));
    } else if (shape.table && m_xml.is(drawingNS, "tr")) {
        enter(Part::Row);
        ++m_row;
        m_column = 0;
        const double height = number(m_xml.attribute("h"));
        write(shape.paragraphs, height > 0 ? QStringLiteral("<tr style=\"height:") +
                                                 points(height) + QStringLiteral("\">")
                                           : QStringLiteral("<tr>"));
    } else if (shape.table && m_xml.is(drawingNS, "tc")) {
        openedCell();
    } else if (m_xml.is(presentationNS, "txBody") ||
               (inside(Part::Cell) && m_xml.is(drawingNS, "txBody"))) {
        openedText();
    } else if (m_xml.is(drawingNS, "blip")) {
        shape.image = m_xml.attribute(officeRelationshipsNS, "embed");
    }
}

void SheetReader::pathStep(QString& data) {
    static const QHash<QString, QChar> commands{{"moveTo", u'M'},
                                                {"lnTo", u'L'},
                                                {"cubicBezTo", u'C'},
                                                {"quadBezTo", u'Q'},
                                                {"close", u'Z'}};
    QString step;
    const QString name = m_xml.name().toString();
    if (above() == Part::Path && name == QLatin1String("arcTo")) {
        step = arc();
    } else if (above() == Part::Path && commands.contains(name)) {
        step = commands.value(name);
        m_startsSubpath = name == QLatin1String("moveTo");
        if (name == QLatin1String("close"))
            m_pen = m_subpathStart;
    } else if (above(2) == Part::Path && name == QLatin1String("pt")) {
        m_pen = {number(m_xml.attribute("x")), number(m_xml.attribute("y"))};
        if (m_startsSubpath)
            m_subpathStart = m_pen;
        step = QLatin1Char(' ') + decimal(m_pen.x()) + QLatin1Char(' ') + decimal(m_pen.y());
    }
    m_budget.takeMarkup(step.size());
    data += step;
}

QString SheetReader::arc() {
    const double width = std::abs(number(m_xml.attribute("wR")));
    const double height = std::abs(number(m_xml.attribute("hR")));
    const double start = number(m_xml.attribute("stAng")) / 60'000;
    const double sweep = std::clamp(number(m_xml.attribute("swAng")) / 60'000, -360.0, 360.0);
    if (width == 0 || height == 0 || sweep == 0)
        return {};
    // The angles are as seen from the centre; the ellipse's own parameter follows them.
    const auto parameter = [&](double degrees) {
        const double radians = qDegreesToRadians(degrees);
        return std::atan2(width * std::sin(radians), height * std::cos(radians));
    };
    const double from = parameter(start);
    const QPointF centre = m_pen - QPointF(width * std::cos(from), height * std::sin(from));
    // SVG draws no whole ellipse in one arc: a sweep past half a turn is two.
    QString step;
    const int halves = std::abs(sweep) > 180 ? 2 : 1;
    for (int half = 1; half <= halves; ++half) {
        const double to = parameter(start + sweep * half / halves);
        const double turned = from + qDegreesToRadians(sweep) * half / halves;
        // The parameter's turns: that of the angle's end, kept on the sweep's side.
        const double end = to + 2 * M_PI * std::round((turned - to) / (2 * M_PI));
        const QPointF point = centre + QPointF(width * std::cos(end), height * std::sin(end));
        // Rounded, so that a point on an axis reads as one.
        m_pen = {std::round(point.x() * 1000) / 1000, std::round(point.y() * 1000) / 1000};
        step += QStringLiteral("A ") + decimal(width) + QLatin1Char(' ') + decimal(height) +
                QStringLiteral(" 0 0 ") + (sweep > 0 ? QLatin1Char('1') : QLatin1Char('0')) +
                QLatin1Char(' ') + decimal(m_pen.x()) + QLatin1Char(' ') + decimal(m_pen.y());
    }
    return step;
}

void SheetReader::openedCellProperties() {
    enter(Part::CellProperties);
    const char* names[] = {"marT", "marR", "marB", "marL"};
    for (int side = 0; side < 4; ++side)
        m_cellStyle.margins[side] = number(m_xml.attribute(names[side]), m_cellStyle.margins[side]);
    m_cellStyle.anchor = m_xml.attribute("anchor");
}

void SheetReader::openedCell() {
    // A cell merged into its neighbour draws nothing of its own.
    enter(Part::Cell);
    m_cellStart = m_shape->paragraphs.size();
    m_mergedCell = flag(m_xml.attribute("hMerge")) || flag(m_xml.attribute("vMerge"));
    m_cellStyle = {};
    m_cell = {};
    m_cell.row = std::max(m_row, 0);
    m_cell.column = m_column;
    m_column += std::max(m_xml.attribute("gridSpan").toInt(), 1);
    QString spans;
    for (const auto& [name, span] : {std::pair{"gridSpan", "colspan"}, {"rowSpan", "rowspan"}}) {
        const int count = m_xml.attribute(name).toInt();
        if (count > 1)
            spans += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(span)).arg(count);
    }
    write(m_shape->paragraphs, QStringLiteral("<td") + spans + QStringLiteral(" style=\""));
    // Its properties come after its text, and its style's parts depend on the table's last row
    // and column: its style is written when the table ends.
    m_cell.styleAt = m_shape->paragraphs.size();
    write(m_shape->paragraphs, QStringLiteral("\">"));
}

void SheetReader::closeCell() {
    QString& html = m_shape->paragraphs;
    if (m_mergedCell) {
        html.truncate(m_cellStart);
        return;
    }
    m_cell.own = m_cellStyle;
    m_cells.append(m_cell);
    write(html, QStringLiteral("</td>"));
}

void SheetReader::readTableProperties() {
    m_tableLook = {flag(m_xml.attribute("firstRow")), flag(m_xml.attribute("lastRow")),
                   flag(m_xml.attribute("firstCol")), flag(m_xml.attribute("lastCol")),
                   flag(m_xml.attribute("bandRow")),  flag(m_xml.attribute("bandCol"))};
    for (int depth = 0; m_xml.within(depth);) {
        if (depth == 1 && m_xml.is(drawingNS, "tableStyleId")) {
            const auto found = m_palette.tableStyles.constFind(m_xml.text().trimmed());
            --depth; // read to its end
            m_tableStyle = found == m_palette.tableStyles.cend() ? nullptr : &*found;
        }
    }
    readToEnd();
}

void SheetReader::closeTable() {
    QString& html = m_shape->paragraphs;
    const int rows = m_row + 1;
    int columns = int(m_shape->columns.size());
    for (const TableCell& cell : m_cells)
        columns = std::max(columns, cell.column + 1);
    // One pass over the markup, each cell's style put in its place.
    QString styled;
    qsizetype at = 0;
    for (const TableCell& cell : m_cells) {
        CellStyle look =
            m_tableStyle ? styledCell(cell, *m_tableStyle, m_tableLook, rows, columns) : cell.own;
        // Text its style leaves uncoloured keeps the presentation's colour.
        if (m_tableStyle && look.textColour.isEmpty())
            look.textColour = m_palette.defaults[0].colour.value_or(QString());
        const QString style = look.css();
        m_budget.takeMarkup(style.size());
        styled += QStringView(html).mid(at, cell.styleAt - at);
        styled += style;
        at = cell.styleAt;
    }
    styled += QStringView(html).mid(at);
    html = std::move(styled);
    m_cells.clear();
    m_tableStyle = nullptr;
}

void SheetReader::read(Frame& frame) {
    if (m_xml.name().endsWith(QLatin1String("ff"))) {
        frame.x = number(m_xml.attribute("x"));
        frame.y = number(m_xml.attribute("y"));
    } else {
        frame.width = number(m_xml.attribute("cx"));
        frame.height = number(m_xml.attribute("cy"));
    }
}

void SheetReader::openedInText() {
    Shape& shape = *m_shape;
    if (above() == Part::Paragraph && !m_xml.in(drawingNS))
        throw Refused{}; // a run outside DrawingML
    if (above() == Part::RunProperties && m_xml.name() == QLatin1String("b"))
        throw Refused{}; // bold is an attribute, never an element
    if (inside(Part::Fill) && m_xml.in(drawingNS)) {
        colour();
    } else if (m_xml.is(drawingNS, "bodyPr")) {
        shape.anchor = m_xml.attribute("anchor");
        const char* names[] = {"tIns", "rIns", "bIns", "lIns"};
        for (int side = 0; side < 4; ++side)
            shape.insets[side] = number(m_xml.attribute(names[side]), shape.insets[side]);
    } else if (m_xml.is(drawingNS, "normAutofit") && above(2) == Part::Text) {
        shape.shrinks = true;
        shape.fontScale =
            std::clamp(number(m_xml.attribute("fontScale"), 100'000), 1.0, 100'000.0) / 100'000;
        shape.lineReduction =
            std::clamp(number(m_xml.attribute("lnSpcReduction")), 0.0, 90'000.0) / 100'000;
    } else if (m_xml.is(drawingNS, "lstStyle") && above() == Part::Text) {
        shape.levels = std::make_shared<const SlideText::Levels>(readLevels(m_xml, m_palette));
        m_levels = SlideText::over(*shape.levels, m_levels);
        readToEnd();
    } else if (m_xml.is(drawingNS, "p") && above() == Part::Text) {
        enter(Part::Paragraph);
        m_levelIndex = 0;
        m_level = m_levels[0];
        m_paragraphText.clear();
        m_endSize = 0;
        m_firstRunSize = 0;
        m_firstRunColour.clear();
        m_runFonts = {};
    } else if (m_xml.is(drawingNS, "pPr") && above() == Part::Paragraph) {
        openedParagraphProperties();
    } else if ((m_xml.is(drawingNS, "r") || m_xml.is(drawingNS, "fld") ||
                m_xml.is(drawingNS, "br")) &&
               above() == Part::Paragraph) {
        const bool lineBreak = m_xml.name() == QLatin1String("br");
        enter(lineBreak ? Part::LineBreak : Part::Run);
        m_runStyle.clear();
        m_runSize = 0;
        m_runColour.clear();
        m_runHighlight.clear();
        m_runPattern.clear();
        m_runShadow.clear();
        m_fieldType = m_xml.name() == QLatin1String("fld") ? m_xml.attribute("type") : QString();
        // A break keeps the typeface of the run before it unless it names its own.
        if (!lineBreak)
            m_runFonts = {};
    } else if (m_xml.is(drawingNS, "rPr") && (above() == Part::Run || above() == Part::LineBreak)) {
        enter(Part::RunProperties);
        m_runSize = number(m_xml.attribute("sz")) / 100;
        if (flag(m_xml.attribute("b")))
            m_runStyle += QStringLiteral(";font-weight:bold");
        if (flag(m_xml.attribute("i")))
            m_runStyle += QStringLiteral(";font-style:italic");
        if (!m_xml.attribute("u").isEmpty() && m_xml.attribute("u") != QLatin1String("none"))
            m_runStyle += QStringLiteral(";text-decoration:underline");
    } else if (m_xml.is(drawingNS, "solidFill") && above() == Part::RunProperties) {
        enter(Part::Fill);
        m_colour = &m_runColour;
    } else if (m_xml.is(drawingNS, "effectLst") && above() == Part::RunProperties) {
        m_runShadow = textShadow(readEffects(m_xml, m_palette));
        readToEnd();
    } else if (m_xml.is(drawingNS, "pattFill") && above() == Part::RunProperties) {
        m_runPattern = readFill(m_xml, m_palette).css;
        readToEnd();
    } else if (m_xml.is(drawingNS, "highlight") && above() == Part::RunProperties) {
        enter(Part::Fill);
        m_colour = &m_runHighlight;
    } else if ((m_xml.is(drawingNS, "latin") || m_xml.is(drawingNS, "ea")) &&
               above() == Part::RunProperties) {
        m_runFonts[m_xml.name() == QLatin1String("ea")] =
            family(m_xml.attribute("typeface"), m_palette);
    } else if (m_xml.is(drawingNS, "endParaRPr") && above() == Part::Paragraph) {
        m_endSize = number(m_xml.attribute("sz")) / 100;
    } else if (m_xml.is(drawingNS, "t") && above() == Part::Run) {
        const double size = scaled(m_runSize > 0 ? m_runSize : defaultSize());
        QString style = QStringLiteral("font-size:") + QString::number(size, 'g', 6) +
                        QStringLiteral("pt") + m_runStyle;
        const QString colour = runColour();
        if (!colour.isEmpty())
            style += QStringLiteral(";color:") + colour;
        if (!m_runHighlight.isEmpty())
            style += QStringLiteral(";background-color:") + m_runHighlight;
        if (!m_runShadow.isEmpty())
            style += QStringLiteral(";text-shadow:") + m_runShadow;
        // A pattern fills the letters themselves.
        if (!m_runPattern.isEmpty())
            style += QStringLiteral(";background:") + m_runPattern +
                     QStringLiteral(";-webkit-background-clip:text;background-clip:text;"
                                    "-webkit-text-fill-color:transparent");
        style += fontFamily(runTypefaces());
        if (m_firstRunSize == 0) {
            m_firstRunSize = size;
            m_firstRunColour = colour;
        }
        write(m_paragraphText, QStringLiteral("<span style=\"") + style + QStringLiteral("\">") +
                                   fieldText(m_xml.text()) + QStringLiteral("</span>"));
        readToEnd();
    }
}

void SheetReader::readStyleReferences() {
    Shape& shape = *m_shape;
    QString reference;
    qsizetype index = 0;
    for (int depth = 0; m_xml.within(depth);) {
        if (depth == 1) {
            reference = m_xml.name().toString();
            index = m_xml.attribute("idx").toInt();
            continue;
        }
        if (depth != 2 || !isColour(m_xml.name()))
            continue;
        const QString colour = readColour(m_xml, m_palette);
        --depth; // read to its end
        if (reference == QLatin1String("fillRef") && !shape.ownFill) {
            // From 1001 on, a reference counts the theme's backgrounds.
            const QList<Fill>& fills = index > 1000 ? m_palette.backgrounds : m_palette.fills;
            const qsizetype at = index > 1000 ? index - 1001 : index - 1;
            shape.fill =
                at >= 0 && at < fills.size() ? withPlaceholder(fills[at].css, colour) : QString();
        } else if (reference == QLatin1String("lnRef") && !shape.ownLine) {
            shape.line = index > 0;
            shape.lineColour = colour;
            if (index > 0 && index <= m_palette.lines.size()) {
                const LineStyle& style = m_palette.lines[index - 1];
                if (!style.colour.isEmpty())
                    shape.lineColour = withPlaceholder(style.colour, colour);
                if (!shape.ownLineWidth)
                    shape.lineWidth = style.width;
            }
        } else if (reference == QLatin1String("fontRef")) {
            shape.textColour = colour;
        } else if (reference == QLatin1String("effectRef") && !shape.ownEffects && index > 0 &&
                   index <= m_palette.effects.size()) {
            shape.shadows = m_palette.effects[index - 1];
            for (Shadow& shadow : shape.shadows)
                shadow.colour = withPlaceholder(shadow.colour, colour);
        }
    }
    readToEnd();
}

void SheetReader::readBackgroundReference() {
    const qsizetype index = m_xml.attribute("idx").toInt() - 1001;
    QString colour;
    for (int depth = 0; m_xml.within(depth);) {
        if (depth == 1 && isColour(m_xml.name())) {
            const QString read = readColour(m_xml, m_palette);
            --depth; // read to its end
            if (colour.isEmpty())
                colour = read;
        }
    }
    readToEnd();
    if (colour.startsWith(placeholderColour))
        colour.clear();
    Fill& fill = m_sheet.background;
    fill = {colour, {}};
    if (index >= 0 && index < m_palette.backgrounds.size() &&
        !m_palette.backgrounds[index].css.isEmpty())
        fill.css = withPlaceholder(m_palette.backgrounds[index].css, colour);
}

void SheetReader::colour() {
    if (above() != Part::Fill || !isColour(m_xml.name()))
        return;
    const QString colour = readColour(m_xml, m_palette);
    readToEnd();
    if (m_colour && m_colour->isEmpty())
        *m_colour = colour;
}

void SheetReader::openedText() {
    Shape& shape = *m_shape;
    enter(Part::Text);
    shape.text = !shape.table;
    m_levels = inheritedLevels();
    m_numbered.fill(0);
    m_firstParagraph = true;
}

SlideText::Levels SheetReader::inheritedLevels() const {
    const QStringList& keys = m_shape->placeholder;
    // A table's cells keep their own styles over the presentation's, in a placeholder too.
    if (keys.isEmpty() || m_shape->table)
        return m_palette.defaults;
    SlideText::Levels levels = SlideText::over(
        keys.contains(QLatin1String("type:title")) ? m_palette.title : m_palette.body,
        m_palette.defaults);
    for (auto parent = m_parents.crbegin(); parent != m_parents.crend(); ++parent) {
        for (const QString& key : keys) {
            const auto found = (*parent)->placeholderLevels.constFind(key);
            if (found != (*parent)->placeholderLevels.cend()) {
                if (*found)
                    levels = SlideText::over(**found, levels);
                break;
            }
        }
    }
    return levels;
}

void SheetReader::openedParagraphProperties() {
    m_levelIndex = std::clamp(m_xml.attribute("lvl").toInt(), 0, SlideText::levelCount - 1);
    m_level = readLevel(m_xml, m_palette).over(m_levels[m_levelIndex]);
    readToEnd();
}

QString SheetReader::runColour() const {
    // A table's style colours its cells' text where a run names no colour.
    if (!m_runColour.isEmpty() || !m_shape->textColour.isEmpty() || m_tableStyle)
        return m_runColour;
    return m_level.colour.value_or(QString());
}

std::array<QString, 2> SheetReader::runTypefaces() const {
    std::array<QString, 2> typefaces = m_runFonts;
    const std::optional<QString> levels[] = {m_level.latinTypeface, m_level.eastAsianTypeface};
    for (int script = 0; script < 2; ++script) {
        if (typefaces[script].isEmpty() && levels[script])
            typefaces[script] = family(*levels[script], m_palette);
    }
    return typefaces;
}

double SheetReader::defaultSize() const {
    return m_level.size.value_or(18);
}

//! The bullet or number of the paragraph being closed; empty paragraphs have none.
QString SheetReader::bullet() {
    if (m_paragraphText.isEmpty())
        return {};
    // A paragraph ends the numbering of the levels below it, and its own unless it is numbered.
    std::fill(m_numbered.begin() + m_levelIndex + 1, m_numbered.end(), 0);
    const SlideText::Bullet bullet = m_level.bullet.value_or(SlideText::Bullet{});
    if (bullet.kind != SlideText::Bullet::Number)
        m_numbered[m_levelIndex] = 0;
    QString label;
    if (bullet.kind == SlideText::Bullet::Character)
        label = SlideText::bulletCharacter(bullet.text, m_level.font.value_or(QString()));
    else if (bullet.kind == SlideText::Bullet::Number)
        label = SlideText::numberLabel(bullet.text, bullet.start + m_numbered[m_levelIndex]++);
    return label.isEmpty()
               ? QString()
               : SlideText::bulletSpan(label, m_level, m_firstRunSize, m_firstRunColour);
}

void SheetReader::closeParagraph() {
    const double size = scaled(m_endSize > 0 ? m_endSize : defaultSize());
    QString& html = m_shape->paragraphs;
    const double lineSize = m_firstRunSize > 0 ? m_firstRunSize : size;
    // A text's first paragraph starts at its top inset, whatever space it asks for before it.
    SlideText::Level level = m_level;
    if (std::exchange(m_firstParagraph, false))
        level.before.reset();
    // The paragraph has no size of its own: its runs alone set its lines' height, not the
    // page's default size in the slide's typeface.
    write(html, QStringLiteral("<p style=\"font-size:0;margin:0") +
                    SlideText::paragraphStyle(level, lineSize, m_shape->lineReduction) +
                    QStringLiteral("\">") + bullet());
    // The paragraph's text was taken from the budget as it was read.
    if (m_paragraphText.isEmpty())
        write(html, QStringLiteral("<span style=\"font-size:") + QString::number(size, 'g', 6) +
                        QStringLiteral("pt\"><br/></span>"));
    else
        html += m_paragraphText;
    write(html, QStringLiteral("</p>"));
}

QString SheetReader::fieldText(const QString& kept) const {
    if (m_fieldType.isEmpty())
        return escaped(kept);
    if (m_fieldType == QLatin1String("slidenum") && m_fields.slide == 0)
        return slideNumberMark;
    return escaped(SlideText::fieldText(m_fieldType, kept, m_fields.slide, m_fields.now));
}

void SheetReader::write(QString& markup, const QString& text) {
    m_budget.takeMarkup(text.size());
    markup += text;
}

void SheetReader::closeShape() {
    Shape shape = std::move(*m_shape);
    m_shape.reset();
    // Without a frame of its own or a placeholder to take one from, a shape is never drawn.
    if (!shape.frame && shape.placeholder.isEmpty())
        return;
    m_budget.takeShape();
    if (shape.frame) {
        if (!m_placements.isEmpty()) {
            const Placement& placement = m_placements.last();
            *shape.frame = placement.placed(*shape.frame);
            shape.flips = {shape.flips.horizontal != placement.flips.horizontal,
                           shape.flips.vertical != placement.flips.vertical};
            shape.rotation =
                (placement.mirrored ? -shape.rotation : shape.rotation) + placement.rotation;
        }
        for (const QString& key : shape.placeholder)
            m_sheet.placeholders.insert(key, *shape.frame);
    }
    for (const QString& key : shape.placeholder) {
        m_sheet.placeholderLevels.insert(key, shape.levels);
        m_sheet.placeholderShapes.insert(key, m_sheet.shapes.size());
    }
    m_sheet.shapes.append(std::move(shape));
}

void SheetReader::closed() {
    switch (m_open.takeLast()) {
    case Part::Fill:
        m_colour = nullptr;
        break;
    case Part::Paragraph:
        closeParagraph();
        break;
    case Part::LineBreak:
        // At its size and in its typeface, so that a line it leaves empty keeps a line's
        // height and one it ends keeps its own.
        write(m_paragraphText,
              QStringLiteral("<span style=\"font-size:") +
                  QString::number(scaled(m_runSize > 0 ? m_runSize : defaultSize()), 'g', 6) +
                  QStringLiteral("pt") + fontFamily(runTypefaces()) +
                  QStringLiteral("\"><br/></span>"));
        break;
    case Part::CellBorder:
        m_border = nullptr;
        break;
    case Part::Cell:
        closeCell();
        break;
    case Part::Row:
        write(m_shape->paragraphs, QStringLiteral("</tr>"));
        break;
    case Part::Table:
        closeTable();
        break;
    case Part::Shape:
        closeShape();
        break;
    case Part::GroupProperties:
        // The group's own frame is read: its shapes are placed through it from here on.
        m_placements.last() =
            (m_placements.size() > 1 ? m_placements[m_placements.size() - 2] : Placement())
                .inside(m_group);
        m_budget.placedGroup();
        break;
    case Part::Group:
        m_placements.removeLast();
        break;
    default: // the others hold nothing to finish
        break;
    }
}

QString imageType(const QString& path) {
    static const QHash<QString, QString> types{{"png", "image/png"},
                                               {"jpg", "image/jpeg"},
                                               {"jpeg", "image/jpeg"},
                                               {"gif", "image/gif"},
                                               {"bmp", "image/bmp"}};
    return types.value(path.section(QLatin1Char('.'), -1).toLower());
}

//! The whole package as a page.
class Converter {
public:
    Converter(const QString& path, const std::stop_token& stop, Work* work)
        : m_package(path, stop), m_budget(stop, work),
          m_now(work && work->now.isValid() ? work->now : QDateTime::currentDateTime()) {}

    QByteArray page();

private:
    struct Presentation {
        QStringList slides;
        double width = 9'144'000, height = 6'858'000;
        int firstNumber = 1; // the first slide's
    };
    Presentation presentation();
    //! The presentation's default text style in a master's colours and typefaces.
    SlideText::Levels defaultTextStyle(const Palette& palette) const;
    //! Kept for every slide that uses it; held by pointer, so that later sheets leave it in place.
    const Sheet& sheet(const QString& path, const Palette& palette,
                       const QList<const Sheet*>& parents);
    const Palette& palette(const QString& master);
    //! A layout's or master's relationships, read once; none when it has no relationships part.
    const QHash<QString, Relationship>& sheetRelationships(const QString& path);
    //! `number`: the slide's, as its fields show it.
    QString slide(const QString& path, const Presentation& deck, int number);
    //! The date, footer and slide number the layout or master shows on a slide that has none of
    //! its own, its fields filled in for the slide.
    QString footers(const Sheet& own, const std::array<std::pair<const Sheet*, QString>, 2>& sheets,
                    int number);
    //! The style and class of the first of `sheets` (with their paths) that has a background,
    //! for a slide of `width` by `height` EMU.
    std::pair<QString, QString> background(const QList<std::pair<const Sheet*, QString>>& sheets,
                                           const QHash<QString, Relationship>& own, double width,
                                           double height);
    //! The shapes a layout or master draws behind every slide of it (placeholders are the
    //! slides' to fill), made once and taken from the budget on every slide.
    QString sharedShapes(const QString& path, const Sheet& sheet, int number);
    //! `shared`: drawn on many slides, so that a picture is one class of the page's style sheet.
    QString box(const Shape& shape, const Frame& frame,
                const QHash<QString, Relationship>& relationships, bool shared = false);
    //! What fills a shape behind its text where its box's background cannot: a picture, or a
    //! gradient cut to its paths; empty for other shapes.
    QString fillLayer(const Shape& shape, const Frame& frame,
                      const QHash<QString, Relationship>& relationships);
    //! The picture's part; empty when it is none the page shows.
    QString media(const QString& id, const QHash<QString, Relationship>& relationships) const;
    QString dataURL(const QString& media);
    //! The class that draws the picture as its box's background, made once.
    QString pictureClass(const QString& media);

    struct Shared {
        QString html;
        int shapes = 0;
    };

    Package m_package;
    Budget m_budget;
    QHash<QString, std::shared_ptr<const Sheet>> m_sheets;
    QHash<QString, Palette> m_palettes;
    QHash<QString, QHash<QString, Relationship>> m_relationships;
    QHash<QString, Shared> m_shared;
    QHash<QString, QString> m_pictureClasses; // by the picture's part
    QString m_styleSheet;
    QByteArray m_presentationPart;
    QByteArray m_tableStylesPart; // none when the presentation has none
    QDateTime m_now;              // what the slides' date fields show
};

Converter::Presentation Converter::presentation() {
    QString path = QStringLiteral("ppt/presentation.xml");
    if (const auto root = m_package.relationships(QStringLiteral("_rels/.rels"))) {
        const QString office = targetOf(*root, QLatin1String("officeDocument"));
        if (!office.isEmpty())
            path = office;
    }
    const std::optional<QHash<QString, Relationship>> relationships = m_package.relationships(path);
    if (!relationships)
        throw Refused{};
    Presentation deck;
    m_presentationPart = m_package.part(path);
    const QString tableStyles = targetOf(*relationships, QLatin1String("tableStyles"));
    if (m_package.has(tableStyles))
        m_tableStylesPart = m_package.part(tableStyles);
    Xml xml(m_presentationPart);
    bool slideList = false;
    int masters = 0;
    while (xml.next()) {
        if (!xml.start() || !xml.in(presentationNS))
            continue;
        if (xml.name() == QLatin1String("sldMasterIdLst") && slideList)
            throw Refused{}; // the masters are listed before the slides
        if (xml.name() == QLatin1String("sldIdLst"))
            slideList = true;
        const QString id = xml.attribute(officeRelationshipsNS, "id");
        if (xml.name() == QLatin1String("sldMasterId")) {
            if (!m_package.has(relationships->value(id).target))
                throw Refused{};
            ++masters;
        } else if (xml.name() == QLatin1String("sldId")) {
            const Relationship slide = relationships->value(id);
            if (slide.type != QLatin1String("slide") || !m_package.has(slide.target))
                throw Refused{};
            deck.slides.append(slide.target);
        } else if (xml.name() == QLatin1String("presentation")) {
            deck.firstNumber =
                int(std::clamp(number(xml.attribute("firstSlideNum"), 1), 0.0, 9'999.0));
        } else if (xml.name() == QLatin1String("sldSz")) {
            deck.width = number(xml.attribute("cx"), deck.width);
            deck.height = number(xml.attribute("cy"), deck.height);
        }
    }
    if (masters == 0 || deck.width <= 0 || deck.height <= 0)
        throw Refused{};
    return deck;
}

const Palette& Converter::palette(const QString& master) {
    auto found = m_palettes.find(master);
    if (found != m_palettes.end())
        return *found;
    Palette palette;
    if (const auto relationships = m_package.relationships(master)) {
        const QString theme = targetOf(*relationships, QLatin1String("theme"));
        if (m_package.has(theme))
            palette = themeColours(m_package.part(theme));
    }
    Xml xml(m_package.part(master));
    while (xml.next()) {
        if (!xml.start())
            continue;
        if (xml.is(presentationNS, "clrMap")) {
            for (const char* name : {"bg1", "tx1", "bg2", "tx2"}) {
                if (!xml.attribute(name).isEmpty())
                    palette.mappings.insert(QLatin1String(name), xml.attribute(name));
            }
        } else if (xml.is(presentationNS, "titleStyle")) {
            palette.title = readLevels(xml, palette);
        } else if (xml.is(presentationNS, "bodyStyle")) {
            palette.body = readLevels(xml, palette);
        }
    }
    palette.defaults = defaultTextStyle(palette);
    palette.tableStyles = readTableStyles(m_tableStylesPart, palette);
    return *m_palettes.insert(master, std::move(palette));
}

SlideText::Levels Converter::defaultTextStyle(const Palette& palette) const {
    Xml xml(m_presentationPart);
    while (xml.next()) {
        if (xml.start() && xml.is(presentationNS, "defaultTextStyle"))
            return readLevels(xml, palette);
    }
    return {};
}

const Sheet& Converter::sheet(const QString& path, const Palette& palette,
                              const QList<const Sheet*>& parents) {
    auto found = m_sheets.find(path);
    if (found == m_sheets.end())
        found = m_sheets.insert(
            path, std::make_shared<const Sheet>(
                      SheetReader(m_package.part(path), palette, m_budget, parents).read()));
    return **found;
}

const QHash<QString, Relationship>& Converter::sheetRelationships(const QString& path) {
    auto found = m_relationships.find(path);
    if (found == m_relationships.end())
        found = m_relationships.insert(
            path, m_package.relationships(path).value_or(QHash<QString, Relationship>()));
    return *found;
}

QString Converter::slide(const QString& path, const Presentation& deck, int number) {
    const std::optional<QHash<QString, Relationship>> relationships = m_package.relationships(path);
    if (!relationships)
        throw Refused{}; // every slide names its layout
    const QString layout = targetOf(*relationships, QLatin1String("slideLayout"));
    const QString master = m_package.has(layout)
                               ? targetOf(sheetRelationships(layout), QLatin1String("slideMaster"))
                               : QString();
    if (!m_package.has(master))
        throw Refused{}; // a layout belongs to a master, not straight to a theme
    const Palette& colours = palette(master);
    const Sheet& masterSheet = sheet(master, colours, {});
    const Sheet& layoutSheet = sheet(layout, colours, {&masterSheet});
    const Sheet own = SheetReader(m_package.part(path), colours, m_budget,
                                  {&layoutSheet, &masterSheet}, {number, m_now})
                          .read();
    const auto [backgroundStyle, backgroundClass] =
        background({{&own, path}, {&layoutSheet, layout}, {&masterSheet, master}}, *relationships,
                   deck.width, deck.height);
    QString html = QStringLiteral("<div class=\"slide") +
                   (backgroundClass.isEmpty() ? QString() : QLatin1Char(' ') + backgroundClass) +
                   QStringLiteral("\" style=\"position:relative;overflow:hidden;"
                                  "flex:none;box-sizing:border-box;width:") +
                   points(deck.width) + QStringLiteral(";height:") + points(deck.height) +
                   QStringLiteral(";font-family:'Noto Sans CJK SC',sans-serif;line-height:1.2;"
                                  "color:#000000") +
                   backgroundStyle + QStringLiteral("\">");
    m_budget.takeMarkup(html.size());
    // A slide hides its layout's and master's shapes, a layout its master's.
    if (own.showsInheritedShapes && layoutSheet.showsInheritedShapes)
        html += sharedShapes(master, masterSheet, number);
    if (own.showsInheritedShapes)
        html += sharedShapes(layout, layoutSheet, number);
    for (const Shape& shape : own.shapes) {
        std::optional<Frame> frame = shape.frame;
        for (const QString& key : shape.placeholder) {
            if (frame)
                break;
            if (layoutSheet.placeholders.contains(key))
                frame = layoutSheet.placeholders.value(key);
            else if (masterSheet.placeholders.contains(key))
                frame = masterSheet.placeholders.value(key);
        }
        // A shape with no place of its own or inherited cannot be drawn.
        if (frame)
            html += box(shape, *frame, *relationships);
    }
    html += footers(own, {{{&layoutSheet, layout}, {&masterSheet, master}}}, number);
    return html + QStringLiteral("</div>");
}

QString Converter::footers(const Sheet& own,
                           const std::array<std::pair<const Sheet*, QString>, 2>& sheets,
                           int number) {
    const auto& [layout, master] = sheets;
    const std::optional<Footers> shown =
        layout.first->footers ? layout.first->footers : master.first->footers;
    if (!shown)
        return {};
    static const std::array<QString, 3> keys{"type:dt", "type:ftr", "type:sldNum"};
    QString html;
    for (std::size_t kind = 0; kind < keys.size(); ++kind) {
        if (!(*shown)[kind] || own.placeholderShapes.contains(keys[kind]))
            continue;
        // The layout's, in its master's place when it has none of its own; else the master's.
        for (const auto& [sheet, path] : sheets) {
            const auto found = sheet->placeholderShapes.constFind(keys[kind]);
            if (found == sheet->placeholderShapes.cend())
                continue;
            Shape shape = sheet->shapes[*found];
            std::optional<Frame> frame = shape.frame;
            if (!frame && master.first->placeholders.contains(keys[kind]))
                frame = master.first->placeholders.value(keys[kind]);
            if (shape.text && frame) {
                m_budget.takeShape();
                shape.paragraphs.replace(slideNumberMark, QString::number(number));
                html += box(shape, *frame, sheetRelationships(path));
            }
            break;
        }
    }
    return html;
}

std::pair<QString, QString>
Converter::background(const QList<std::pair<const Sheet*, QString>>& sheets,
                      const QHash<QString, Relationship>& own, double width, double height) {
    for (const auto& [sheet, path] : sheets) {
        const Fill& fill = sheet->background;
        if (fill.empty())
            continue;
        if (!fill.css.isEmpty())
            return {backgroundStyle(fill.css, width, height), {}};
        const auto& relationships = sheet == sheets.front().first ? own : sheetRelationships(path);
        return {{}, pictureClass(media(fill.picture, relationships))};
    }
    return {};
}

QString Converter::sharedShapes(const QString& path, const Sheet& sheet, int number) {
    auto found = m_shared.find(path);
    if (found == m_shared.end()) {
        Shared shared;
        for (const Shape& shape : sheet.shapes) {
            if (!shape.placeholder.isEmpty() || !shape.frame)
                continue;
            shared.html += box(shape, *shape.frame, sheetRelationships(path), true);
            ++shared.shapes;
        }
        found = m_shared.insert(path, std::move(shared));
    }
    for (int shape = 0; shape < found->shapes; ++shape)
        m_budget.takeShape();
    m_budget.takeMarkup(found->html.size());
    // The slide numbers in its text are each slide's own.
    if (found->html.contains(slideNumberMark))
        return QString(found->html).replace(slideNumberMark, QString::number(number));
    return found->html;
}

constexpr double emuPerPixel = 9'525;

QString pixels(double value) {
    return QString::number(value, 'g', 7);
}

//! A line's course in CSS pixels of the frame, the flips applied: its corners, or for a curve
//! its start and each cubic segment's two control points and end.
struct Course {
    QList<QPointF> points;
    bool curved = false;
};

//! A curved connector's cubic segments over a frame of `w` by `h`, as office suites define them.
QList<QPointF> curve(const Shape& shape, double w, double h) {
    const auto x = [&](int index) { return w * shape.adjustments[index].value_or(50'000) / 1e5; };
    const auto y = [&](int index) { return h * shape.adjustments[index].value_or(50'000) / 1e5; };
    if (shape.geometry == QLatin1String("curvedConnector2"))
        return {{0, 0}, {w / 2, 0}, {w, h / 2}, {w, h}};
    if (shape.geometry == QLatin1String("curvedConnector3")) {
        const double x2 = x(0);
        return {{0, 0},          {x2 / 2, 0},       {x2, h / 4}, {x2, h / 2},
                {x2, h * 3 / 4}, {(w + x2) / 2, h}, {w, h}};
    }
    const double y4 = y(1), y1 = y4 / 2, y2 = y1 / 2, y3 = (y1 + y4) / 2, y5 = (h + y4) / 2;
    if (shape.geometry == QLatin1String("curvedConnector4")) {
        const double x2 = x(0), x3 = (w + x2) / 2, x4 = (x2 + x3) / 2, x5 = (x3 + w) / 2;
        return {{0, 0},   {x2 / 2, 0}, {x2, y2}, {x2, y1}, {x2, y3},
                {x4, y4}, {x3, y4},    {x5, y4}, {w, y5},  {w, h}};
    }
    const double x3 = x(0), x6 = x(2), x1 = (x3 + x6) / 2, x2 = x3 / 2, x4 = (x3 + x1) / 2,
                 x5 = (x6 + x1) / 2, x7 = (x6 + w) / 2, y6 = (y5 + y4) / 2, y7 = (y5 + h) / 2;
    return {{0, 0},   {x2, 0},  {x3, y2}, {x3, y1}, {x3, y3}, {x4, y4}, {x1, y4},
            {x5, y4}, {x6, y6}, {x6, y5}, {x6, y7}, {x7, h},  {w, h}};
}

Course course(const Shape& shape, const Frame& frame) {
    const double width = frame.width / emuPerPixel, height = frame.height / emuPerPixel;
    Course course{{{0, 0}, {width, height}}};
    if (shape.geometry == QLatin1String("bentConnector2")) {
        course.points.insert(1, {width, 0});
    } else if (shape.geometry.startsWith(QLatin1String("bentConnector"))) {
        // Its bends, as office suites define them: across at the first adjustment, down to the
        // second, across to the third, and on to its end.
        const auto along = [&](int index, double length) {
            return length * shape.adjustments[index].value_or(50'000) / 100'000;
        };
        if (shape.geometry == QLatin1String("bentConnector3"))
            course.points = {{0, 0}, {along(0, width), 0}, {along(0, width), height}};
        else if (shape.geometry == QLatin1String("bentConnector4"))
            course.points = {{0, 0},
                             {along(0, width), 0},
                             {along(0, width), along(1, height)},
                             {width, along(1, height)}};
        else if (shape.geometry == QLatin1String("bentConnector5"))
            course.points = {{0, 0},
                             {along(0, width), 0},
                             {along(0, width), along(1, height)},
                             {along(2, width), along(1, height)},
                             {along(2, width), height}};
        course.points.append({width, height});
    } else if (shape.geometry.startsWith(QLatin1String("curvedConnector")) && drawnAsLine(shape)) {
        course = {curve(shape, width, height), true};
    }
    for (QPointF& point : course.points) {
        if (shape.flips.horizontal)
            point.setX(width - point.x());
        if (shape.flips.vertical)
            point.setY(height - point.y());
    }
    return course;
}

QString pixels(const QPointF& point) {
    return pixels(point.x()) + QLatin1Char(',') + pixels(point.y());
}

QString pointList(const QList<QPointF>& points) {
    QStringList text;
    for (const QPointF& point : points)
        text.append(pixels(point));
    return text.join(QLatin1Char(' '));
}

//! An end's width or length ("sm", "med", "lg") in line widths.
double endSize(const QString& size) {
    return size == QLatin1String("sm") ? 2 : size == QLatin1String("lg") ? 5 : 3;
}

//! How far a line stops short of its end's tip, so that its cap stays under a pointed end.
double endInset(const Shape::LineEnd& end, double stroke) {
    const double length = endSize(end.length) * stroke;
    return end.kind == QLatin1String("triangle")  ? length
           : end.kind == QLatin1String("stealth") ? length / 2
                                                  : 0;
}

//! The first point of `points` after the first that is not where it is: where the line comes
//! into its end from; the end itself when there is none.
QPointF approach(const QList<QPointF>& points) {
    for (const QPointF& point : points) {
        if (point != points.first())
            return point;
    }
    return points.first();
}

//! The shape at one end of a line, pointing from `from` to `tip`, in the line's colour; its size
//! counts line widths of `stroke` pixels. Empty for no end.
QString lineEnd(const Shape::LineEnd& end, QPointF tip, QPointF from, double stroke,
                const QString& colour) {
    const QPointF along = tip - from;
    const double distance = std::hypot(along.x(), along.y());
    if (distance == 0)
        return {};
    const QPointF d = along / distance, n(-d.y(), d.x());
    const double length = endSize(end.length) * stroke, half = endSize(end.width) * stroke / 2;
    const QPointF back = tip - length * d;
    if (end.kind == QLatin1String("oval"))
        return QStringLiteral("<ellipse fill=\"") + colour + QStringLiteral("\" cx=\"") +
               pixels(tip.x()) + QStringLiteral("\" cy=\"") + pixels(tip.y()) +
               QStringLiteral("\" rx=\"") + pixels(length / 2) + QStringLiteral("\" ry=\"") +
               pixels(half) + QStringLiteral("\" transform=\"rotate(") +
               pixels(qRadiansToDegrees(std::atan2(d.y(), d.x()))) + QLatin1Char(' ') +
               pixels(tip.x()) + QLatin1Char(' ') + pixels(tip.y()) + QStringLiteral(")\"/>");
    if (end.kind == QLatin1String("arrow"))
        return QStringLiteral("<polyline fill=\"none\" stroke-linecap=\"round\" "
                              "stroke-linejoin=\"round\" stroke=\"") +
               colour + QStringLiteral("\" stroke-width=\"") + pixels(stroke) +
               QStringLiteral("\" points=\"") + pointList({back + half * n, tip, back - half * n}) +
               QStringLiteral("\"/>");
    QList<QPointF> corners;
    if (end.kind == QLatin1String("triangle"))
        corners = {tip, back + half * n, back - half * n};
    else if (end.kind == QLatin1String("stealth"))
        corners = {tip, back + half * n, tip - length / 2 * d, back - half * n};
    else if (end.kind == QLatin1String("diamond"))
        corners = {tip + length / 2 * d, tip + half * n, tip - length / 2 * d, tip - half * n};
    else
        return {};
    return QStringLiteral("<polygon fill=\"") + colour + QStringLiteral("\" points=\"") +
           pointList(corners) + QStringLiteral("\"/>");
}

//! An outline's colour: its own, else black.
QString lineColour(const Shape& shape) {
    return shape.lineColour.isEmpty() ? QStringLiteral("#000000") : shape.lineColour;
}

//! The line's dashes as an SVG attribute after another's value, in pixels; none when solid.
QString dashArray(const Shape& shape) {
    if (shape.dashes.isEmpty())
        return {};
    QStringList lengths;
    for (const double dash : shape.dashes)
        lengths.append(pixels(dash * shape.lineWidth / emuPerPixel));
    return QStringLiteral("\" stroke-dasharray=\"") + lengths.join(QLatin1Char(' '));
}

//! The course as a polyline or, curved, a path, drawn with `stroke`'s attributes.
QString courseElement(const Course& course, const QString& stroke) {
    if (!course.curved)
        return QStringLiteral("<polyline fill=\"none\"") + stroke + QStringLiteral(" points=\"") +
               pointList(course.points) + QStringLiteral("\"/>");
    QString data = QStringLiteral("M ") + pixels(course.points.first());
    for (qsizetype at = 1; at + 2 < course.points.size(); at += 3)
        data += QStringLiteral(" C ") + pointList(course.points.mid(at, 3));
    return QStringLiteral("<path fill=\"none\"") + stroke + QStringLiteral(" d=\"") + data +
           QStringLiteral("\"/>");
}

//! The drawing reaches past the frame by the stroke's width, so that a line of no height or
//! width still shows, and shows its ends past it; its view box keeps the frame's pixels as its
//! coordinates.
QString lineDrawing(const Shape& shape, const Frame& frame) {
    if (!shape.line)
        return {};
    const double stroke = shape.lineWidth / emuPerPixel;
    const double margin = std::max(1.0, stroke);
    const QString width = pixels(frame.width / emuPerPixel + 2 * margin);
    const QString height = pixels(frame.height / emuPerPixel + 2 * margin);
    const QString offset = pixels(-margin);
    const QString colour = lineColour(shape);
    Course drawn = course(shape, frame);
    QString ends;
    for (int side = 0; side < 2; ++side) {
        QList<QPointF> points = drawn.points;
        if (side == 1)
            std::reverse(points.begin(), points.end());
        const Shape::LineEnd& end = shape.ends[side];
        const QPointF from = approach(points);
        ends += lineEnd(end, points.first(), from, stroke, colour);
        // The line stops short within its first segment only.
        const QPointF along = from - points.first();
        const double distance = std::hypot(along.x(), along.y());
        if (distance > 0) {
            const double inset = std::min(endInset(end, stroke), distance);
            QPointF& tip = side == 0 ? drawn.points.first() : drawn.points.last();
            tip += along / distance * inset;
        }
    }
    const QString strokeAttributes = QStringLiteral(" stroke-linecap=\"") +
                                     (shape.cap.isEmpty() ? QStringLiteral("round") : shape.cap) +
                                     QStringLiteral("\" stroke-linejoin=\"round\" stroke=\"") +
                                     colour + QStringLiteral("\" stroke-width=\"") +
                                     points(shape.lineWidth) + dashArray(shape) + QLatin1Char('"');
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"") + offset +
           QLatin1Char(' ') + offset + QLatin1Char(' ') + width + QLatin1Char(' ') + height +
           QStringLiteral("\" style=\"position:absolute;left:") + offset +
           QStringLiteral("px;top:") + offset + QStringLiteral("px;width:") + width +
           QStringLiteral("px;height:") + height + QStringLiteral("px;overflow:visible\">") +
           courseElement(drawn, strokeAttributes) + ends + QStringLiteral("</svg>");
}

bool plainColour(const QString& fill) {
    return fill.startsWith(QLatin1Char('#'));
}

//! A custom shape's paths as a mask over its frame: what SVG cannot fill with (a CSS gradient,
//! a picture) is drawn in a layer cut to them. Numbers and path commands only, as a data URL.
QString pathMask(const Shape& shape, const Frame& frame) {
    QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 ") +
                  decimal(frame.width) + QLatin1Char(' ') + decimal(frame.height) +
                  QStringLiteral("' preserveAspectRatio='none'>");
    for (const Shape::Path& path : shape.paths) {
        const double width = path.width > 0 ? path.width : frame.width;
        const double height = path.height > 0 ? path.height : frame.height;
        svg += QStringLiteral("<svg width='100%' height='100%' viewBox='0 0 ") + decimal(width) +
               QLatin1Char(' ') + decimal(height) +
               QStringLiteral("' preserveAspectRatio='none'><path d='") + path.data +
               QStringLiteral("'/></svg>");
    }
    svg += QStringLiteral("</svg>");
    return QStringLiteral(";-webkit-mask:url('data:image/svg+xml,") +
           QString::fromLatin1(QUrl::toPercentEncoding(svg, " /=:.,-")) +
           QStringLiteral("') 0 0/100% 100% no-repeat");
}

//! A custom shape's paths, filled and outlined, behind its text; empty for other shapes.
QString pathDrawing(const Shape& shape, const Frame& frame) {
    const QString filter = dropShadow(shape.shadows);
    QString drawing;
    for (const Shape::Path& path : shape.paths) {
        if (path.data.isEmpty())
            continue;
        const double width = path.width > 0 ? path.width : frame.width;
        const double height = path.height > 0 ? path.height : frame.height;
        drawing += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ") +
                   decimal(width) + QLatin1Char(' ') + decimal(height) +
                   QStringLiteral("\" preserveAspectRatio=\"none\" style=\"position:absolute;"
                                  "left:0;top:0;width:100%;height:100%;overflow:visible;"
                                  "z-index:-1") +
                   (filter.isEmpty() ? QString() : QStringLiteral(";filter:") + filter) +
                   QStringLiteral("\"><path fill=\"") +
                   (plainColour(shape.fill) ? shape.fill : QStringLiteral("none")) +
                   QStringLiteral("\" d=\"") + path.data + QLatin1Char('"');
        if (shape.line)
            drawing += QStringLiteral(" vector-effect=\"non-scaling-stroke\" stroke=\"") +
                       lineColour(shape) + QStringLiteral("\" stroke-width=\"") +
                       points(shape.lineWidth) + dashArray(shape) + QLatin1Char('"');
        drawing += QStringLiteral("/></svg>");
    }
    return drawing;
}

//! Rotation and flips as a CSS transform. Text is never mirrored: a vertical flip turns it
//! upside down and a horizontal one leaves it; a line carries its flips in its path.
QString transform(const Shape& shape) {
    const bool text = shape.text || shape.table;
    const bool mirrored = !text && !drawnAsLine(shape);
    double rotation = shape.rotation;
    if (text && shape.flips.vertical)
        rotation += 180;
    QString value;
    if (rotation != 0)
        value =
            QStringLiteral("rotate(") + QString::number(rotation, 'g', 6) + QStringLiteral("deg)");
    if (mirrored && (shape.flips.horizontal || shape.flips.vertical))
        value += QStringLiteral(" scale(%1,%2)")
                     .arg(shape.flips.horizontal ? -1 : 1)
                     .arg(shape.flips.vertical ? -1 : 1);
    return value.trimmed();
}

//! A preset's outline other than a box's: the radius of its round corners in EMU, or the
//! corners of the polygon it is cut to, in per cent of the box; neither for a box.
struct Cut {
    double radius = 0;
    QList<QPointF> corners;
};

Cut presetCut(const Shape& shape, const Frame& frame) {
    static const QHash<QString, double> defaults{{"roundRect", 16'667}, {"parallelogram", 25'000},
                                                 {"trapezoid", 25'000}, {"hexagon", 25'000},
                                                 {"octagon", 29'289},   {"triangle", 50'000},
                                                 {"homePlate", 50'000}, {"chevron", 50'000},
                                                 {"diamond", 0},        {"rtTriangle", 0}};
    const auto found = defaults.constFind(shape.geometry);
    if (found == defaults.cend() || frame.width <= 0 || frame.height <= 0)
        return {};
    const double adjustment =
        std::clamp(shape.adjustments[0].value_or(*found), 0.0, 100'000.0) / 100'000;
    const double inset = std::min(frame.width, frame.height) * adjustment;
    if (shape.geometry == QLatin1String("roundRect"))
        return {inset, {}};
    // The inset as a share of the width, in per cent, and the points in per cent of the box.
    const double x = std::min(inset / frame.width * 100, 100.0);
    const double y = std::min(inset / frame.height * 100, 100.0);
    QList<QPointF> corners;
    if (shape.geometry == QLatin1String("parallelogram"))
        corners = {{x, 0}, {100, 0}, {100 - x, 100}, {0, 100}};
    else if (shape.geometry == QLatin1String("trapezoid"))
        corners = {{x, 0}, {100 - x, 0}, {100, 100}, {0, 100}};
    else if (shape.geometry == QLatin1String("hexagon"))
        corners = {{x, 0}, {100 - x, 0}, {100, 50}, {100 - x, 100}, {x, 100}, {0, 50}};
    else if (shape.geometry == QLatin1String("octagon"))
        corners = {{x, 0},         {100 - x, 0}, {100, y},     {100, 100 - y},
                   {100 - x, 100}, {x, 100},     {0, 100 - y}, {0, y}};
    else if (shape.geometry == QLatin1String("triangle"))
        corners = {{adjustment * 100, 0}, {100, 100}, {0, 100}};
    else if (shape.geometry == QLatin1String("homePlate"))
        corners = {{0, 0}, {100 - x, 0}, {100, 50}, {100 - x, 100}, {0, 100}};
    else if (shape.geometry == QLatin1String("chevron"))
        corners = {{0, 0}, {100 - x, 0}, {100, 50}, {100 - x, 100}, {0, 100}, {x, 50}};
    else if (shape.geometry == QLatin1String("diamond"))
        corners = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};
    else
        corners = {{0, 0}, {0, 100}, {100, 100}}; // a right triangle
    return {0, corners};
}

//! The preset's outline as the box's style: round corners, or the polygon it is cut to.
QString outline(const Shape& shape, const Frame& frame) {
    const Cut cut = presetCut(shape, frame);
    if (cut.radius > 0)
        return QStringLiteral(";border-radius:") + points(cut.radius);
    if (cut.corners.isEmpty())
        return {};
    QStringList polygon;
    for (const QPointF& corner : cut.corners)
        polygon.append(decimal(corner.x()) + QStringLiteral("% ") + decimal(corner.y()) +
                       QLatin1Char('%'));
    return QStringLiteral(";clip-path:polygon(") + polygon.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

//! A box's dashed outline, which a border cannot draw in the suites' dash lengths: a drawing
//! over the box, inside its edge as a border is, of its rectangle, ellipse, round corners or
//! polygon (cut like the box). Empty for a solid or no outline.
QString dashedOutline(const Shape& shape, const Frame& frame) {
    if (!shape.line || shape.dashes.isEmpty())
        return {};
    const double width = frame.width / emuPerPixel, height = frame.height / emuPerPixel;
    const double stroke = shape.lineWidth / emuPerPixel;
    const Cut cut = presetCut(shape, frame);
    QString drawn;
    if (shape.geometry == QLatin1String("ellipse")) {
        drawn = QStringLiteral("<ellipse cx=\"") + pixels(width / 2) + QStringLiteral("\" cy=\"") +
                pixels(height / 2) + QStringLiteral("\" rx=\"") +
                pixels(std::max(0.0, (width - stroke) / 2)) + QStringLiteral("\" ry=\"") +
                pixels(std::max(0.0, (height - stroke) / 2)) + QLatin1Char('"');
    } else if (!cut.corners.isEmpty()) {
        QList<QPointF> corners;
        for (const QPointF& corner : cut.corners)
            corners.append({corner.x() * width / 100, corner.y() * height / 100});
        drawn = QStringLiteral("<polygon points=\"") + pointList(corners) + QLatin1Char('"');
    } else {
        drawn = QStringLiteral("<rect x=\"") + pixels(stroke / 2) + QStringLiteral("\" y=\"") +
                pixels(stroke / 2) + QStringLiteral("\" width=\"") +
                pixels(std::max(0.0, width - stroke)) + QStringLiteral("\" height=\"") +
                pixels(std::max(0.0, height - stroke)) + QStringLiteral("\" rx=\"") +
                pixels(std::max(0.0, cut.radius / emuPerPixel - stroke / 2)) + QLatin1Char('"');
    }
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ") +
           pixels(width) + QLatin1Char(' ') + pixels(height) +
           QStringLiteral("\" style=\"position:absolute;left:0;top:0;width:100%;height:100%;"
                          "overflow:visible;z-index:-1\">") +
           drawn + QStringLiteral(" fill=\"none\" stroke-linecap=\"") +
           (shape.cap.isEmpty() ? QStringLiteral("butt") : shape.cap) +
           QStringLiteral("\" stroke=\"") + lineColour(shape) +
           QStringLiteral("\" stroke-width=\"") + pixels(stroke) + dashArray(shape) +
           QStringLiteral("\"/></svg>");
}

//! Whether a shape draws anything but its text: a fill, a picture or an outline.
bool drawsItself(const Shape& shape) {
    return !shape.fill.isEmpty() || !shape.fillPicture.isEmpty() || !shape.image.isEmpty() ||
           shape.line;
}

//! The text element's start: its place in the box by the anchor, its insets and its spacing.
QString textStart(const Shape& shape) {
    const QString margins =
        shape.anchor == QLatin1String("ctr") ? QStringLiteral("margin-top:auto;margin-bottom:auto")
        : shape.anchor == QLatin1String("b") ? QStringLiteral("margin-top:auto")
                                             : QStringLiteral("margin-bottom:auto");
    QString html = QStringLiteral("<div style=\"") + margins + QStringLiteral(";padding:") +
                   points(shape.insets[0]) + QLatin1Char(' ') + points(shape.insets[1]) +
                   QLatin1Char(' ') + points(shape.insets[2]) + QLatin1Char(' ') +
                   points(shape.insets[3]) + QStringLiteral(";overflow-wrap:anywhere");
    if (!shape.textColour.isEmpty())
        html += QStringLiteral(";color:") + shape.textColour;
    // A shape that draws nothing of its own casts its shadow with its text.
    if (!drawsItself(shape) && !textShadow(shape.shadows).isEmpty())
        html += QStringLiteral(";text-shadow:") + textShadow(shape.shadows);
    // The page script shrinks a text element without a transform of its own to its box: one
    // that asks for none overflows it, as it does on a slide show.
    if (!shape.shrinks)
        html += QStringLiteral(";transform:none");
    // Shrinking on overflow took this much of the slide's spacing of 1.2 lines.
    if (shape.lineReduction > 0)
        html += QStringLiteral(";line-height:") +
                QString::number(1.2 * (1 - shape.lineReduction), 'g', 4);
    return html + QStringLiteral("\">");
}

QString tableStart(const Shape& shape) {
    double width = 0;
    QString columns;
    for (const double column : shape.columns) {
        width += column;
        columns += QStringLiteral("<col style=\"width:") + points(column) + QStringLiteral("\"/>");
    }
    // Without a grid the cells share the frame's width.
    if (columns.isEmpty())
        return QStringLiteral("<table style=\"border-collapse:collapse;width:100%\">");
    return QStringLiteral("<table style=\"border-collapse:collapse;table-layout:fixed;width:") +
           points(width) + QStringLiteral("\"><colgroup>") + columns +
           QStringLiteral("</colgroup>");
}

QString Converter::box(const Shape& shape, const Frame& frame,
                       const QHash<QString, Relationship>& relationships, bool shared) {
    QString html = QStringLiteral("<div style=\"position:absolute;box-sizing:border-box;left:") +
                   points(frame.x) + QStringLiteral(";top:") + points(frame.y) +
                   QStringLiteral(";width:") + points(frame.width) + QStringLiteral(";height:") +
                   points(frame.height) + QStringLiteral(";display:flex;flex-direction:column");
    const bool line = drawnAsLine(shape);
    const QString drawing = line ? QString() : pathDrawing(shape, frame);
    const bool box = !line && drawing.isEmpty();
    const QString layer = line ? QString() : fillLayer(shape, frame, relationships);
    const QString dashed = box ? dashedOutline(shape, frame) : QString();
    if (!drawing.isEmpty() || !layer.isEmpty() || !dashed.isEmpty())
        html += QStringLiteral(";isolation:isolate");
    if (!shape.fill.isEmpty() && box && layer.isEmpty())
        html += backgroundStyle(shape.fill, frame.width, frame.height);
    if (box && shape.geometry == QLatin1String("ellipse"))
        html += QStringLiteral(";border-radius:50%");
    if (box)
        html += outline(shape, frame);
    // A box cut to a polygon would cut its shadow away with it.
    if (box && drawsItself(shape) && !shape.shadows.isEmpty() &&
        presetCut(shape, frame).corners.isEmpty())
        html += QStringLiteral(";box-shadow:") + boxShadow(shape.shadows);
    if (shape.line && box && dashed.isEmpty())
        html += QStringLiteral(";border:") + points(shape.lineWidth) + QStringLiteral(" solid ") +
                lineColour(shape);
    const QString turned = transform(shape);
    if (!turned.isEmpty())
        html += QStringLiteral(";transform:") + turned;
    html += QStringLiteral("\">");
    // The text was taken from the budget as it was read, the picture from its own.
    QString content;
    QString end;
    if (line) {
        html += lineDrawing(shape, frame);
    } else if (shape.text) {
        html += textStart(shape);
        content = shape.paragraphs;
        end = QStringLiteral("</div>");
    } else if (shape.table) {
        html += tableStart(shape);
        content = shape.paragraphs;
        end = QStringLiteral("</table>");
    } else if (const QString part = media(shape.image, relationships); part.isEmpty()) {
    } else if (shared) {
        html += QStringLiteral("<div class=\"") + pictureClass(part) +
                QStringLiteral("\" style=\"width:100%;height:100%\">");
        end = QStringLiteral("</div>");
    } else {
        content = dataURL(part);
        html +=
            QStringLiteral("<img alt=\"\" style=\"display:block;width:100%;height:100%\" src=\"");
        end = QStringLiteral("\"/>");
    }
    // A custom shape's fill and drawing come after its text element, behind it.
    end += layer + drawing + dashed + QStringLiteral("</div>");
    m_budget.takeMarkup(html.size() + end.size());
    return html + content + end;
}

QString Converter::fillLayer(const Shape& shape, const Frame& frame,
                             const QHash<QString, Relationship>& relationships) {
    const QString picture = pictureClass(media(shape.fillPicture, relationships));
    const bool paths = !shape.paths.isEmpty();
    if (picture.isEmpty() && (!paths || shape.fill.isEmpty() || plainColour(shape.fill)))
        return {};
    return QStringLiteral("<div") +
           (picture.isEmpty() ? QString()
                              : QStringLiteral(" class=\"") + picture + QLatin1Char('"')) +
           QStringLiteral(" style=\"position:absolute;left:0;top:0;width:100%;height:100%;"
                          "z-index:-1") +
           (picture.isEmpty() ? backgroundStyle(shape.fill, frame.width, frame.height)
                              : QString()) +
           (paths ? pathMask(shape, frame) : QString()) + QStringLiteral("\"></div>");
}

QString Converter::media(const QString& id,
                         const QHash<QString, Relationship>& relationships) const {
    if (id.isEmpty())
        return {};
    const QString media = relationships.value(id).target;
    return imageType(media).isEmpty() || !m_package.has(media) ? QString() : media;
}

QString Converter::dataURL(const QString& media) {
    return QStringLiteral("data:") + imageType(media) + QStringLiteral(";base64,") +
           QString::fromLatin1(m_package.media(media).toBase64());
}

QString Converter::pictureClass(const QString& media) {
    if (media.isEmpty())
        return {};
    auto found = m_pictureClasses.find(media);
    if (found == m_pictureClasses.end()) {
        const QString name = QStringLiteral("picture%1").arg(m_pictureClasses.size());
        m_styleSheet += QLatin1Char('.') + name + QStringLiteral("{background:url(") +
                        dataURL(media) + QStringLiteral(") center/100% 100% no-repeat}");
        found = m_pictureClasses.insert(media, name);
    }
    return *found;
}

QByteArray Converter::page() {
    const Presentation deck = presentation();
    QString slides;
    for (qsizetype index = 0; index < deck.slides.size(); ++index)
        slides += slide(deck.slides[index], deck, deck.firstNumber + int(index));
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"/><meta "
        "http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
        "'unsafe-inline'; img-src data:\"/>");
    // Pictures drawn on many slides are kept once, as classes.
    if (!m_styleSheet.isEmpty())
        html += QStringLiteral("<style>") + m_styleSheet + QStringLiteral("</style>");
    return (html + QStringLiteral("</head><body>") + slides + QStringLiteral("</body></html>"))
        .toUtf8();
}

} // namespace

std::optional<QByteArray> page(const QString& path, const std::stop_token& stop, Work* work) {
    try {
        return Converter(path, stop, work).page();
    } catch (const Refused&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QByteArray>> convert(QString path, std::stop_token stop) {
    // A pool of its own: a deck that takes its time, or one a closed preview is still
    // stopping, leaves the shared pool to the rest of the app; two, so that one such deck
    // leaves room for the next.
    static const std::unique_ptr<QThreadPool> pool = [] {
        auto pool = std::make_unique<QThreadPool>();
        pool->setMaxThreadCount(2);
        return pool;
    }();
    return handedOver(
        [](auto task) { pool->start(std::move(task)); },
        [path = std::move(path), stop = std::move(stop)] { return page(path, stop); });
}

} // namespace SlideConverter
