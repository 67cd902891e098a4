#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

//! A presentation package as one web page the slide canvas shows: per slide, in presentation
//! order, a `div.slide` of the paper size straight under `body`, with its background and every
//! top-level shape (groups flattened) as an absolutely placed box in z-order. A text box's first
//! element child is its text element with one `<p>` per paragraph, set by its list level;
//! pictures, lines (an inline drawing along the frame) and filled shapes have no text element.
//! Text is escaped, styles are inline, the page carries no script and may load nothing but data:
//! images.
//!
//! Like a strict reader, it refuses packages that break the format: no slide master, a layout
//! pointing straight at a theme, the master list after the slide list, a slide without
//! relationships, shape ids beyond 32 bits, a namespace declared twice on one element, runs
//! outside DrawingML, bold written as an element.
namespace SlideConverter {

//! What one conversion has done so far, counted for whoever watches its cost: the elements its
//! walk of the sheets looked at, and the groups it placed (once each, whatever they hold).
struct Work {
    qint64 elements = 0;
    qint64 groups = 0;
    //! What the slides' date fields show; the moment of the conversion when null.
    QDateTime now;
    //! Called each time the walk looks at the stop, with the work done until then.
    std::function<void(const Work&)> looked;
};

//! The page, or none for a package it refuses. Throws PackageArchive::ReadError when the
//! archive or an entry cannot be read or the deck asks for more shapes, markup or nesting than
//! a page keeps ("演示文稿过大。"), and the transport's cancellation error once stopped; the
//! stop is looked at between parts and every few hundred elements of a part.
std::optional<QByteArray> page(const QString& path, const std::stop_token& stop,
                               Work* work = nullptr);

//! The same on threads of its own, so that decks being converted never hold up the shared
//! pool's other work.
QCoro::Task<std::optional<QByteArray>> convert(QString path, std::stop_token stop);

} // namespace SlideConverter
