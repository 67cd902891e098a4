#include "Files/Slides/Geometry.h"

#include "Files/Slides/Fills.h"
#include "Files/Slides/Values.h"

#include <QHash>
#include <QPointF>
#include <QSet>
#include <QUrl>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Slides {

int adjustmentIndex(const QString& name) {
    static const QStringList names{"adj1", "adj2", "adj3"};
    return name == QLatin1String("adj") ? 0 : int(names.indexOf(name));
}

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

QString lineCap(const QString& cap) {
    static const QHash<QString, QString> caps{{"rnd", "round"}, {"sq", "square"}, {"flat", "butt"}};
    return caps.value(cap);
}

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

namespace {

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

} // namespace

QString lineColour(const Shape& shape) {
    return shape.lineColour.isEmpty() ? QStringLiteral("#000000") : shape.lineColour;
}

namespace {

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

} // namespace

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

bool drawsItself(const Shape& shape) {
    return !shape.fill.isEmpty() || !shape.fillPicture.isEmpty() || !shape.image.isEmpty() ||
           shape.line;
}

} // namespace Slides
