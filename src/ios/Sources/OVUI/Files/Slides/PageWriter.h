#pragma once

#include "Files/SlideText.h"
#include "Files/Slides/Budget.h"
#include "Files/Slides/Deck.h"
#include "Files/Slides/Package.h"
#include "Files/Slides/Theme.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <utility>

//! The whole package as one page: the presentation's slides in order, each over its layout and
//! master, their shapes as placed boxes.
namespace Slides {

//! The whole package as a page.
class PageWriter {
public:
    PageWriter(const QString& path, const std::stop_token& stop, SlideConverter::Work* work)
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

} // namespace Slides
