#pragma once

#include "Files/SlideText.h"
#include "Files/Slides/Fills.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <array>
#include <memory>
#include <optional>

//! The deck as read: sheets (slides, layouts, masters) with their backgrounds and shapes, and
//! where groups place their shapes.
namespace Slides {

struct Frame {
    double x = 0, y = 0, width = 0, height = 0;
};

//! A transform's flips, each a mirror image across the frame's middle.
struct Flips {
    bool horizontal = false, vertical = false;
};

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

} // namespace Slides
