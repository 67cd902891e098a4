#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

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

//! The page, or none for a package it refuses. Throws PackageArchive::ReadError when the
//! archive or an entry cannot be read or the deck asks for more shapes or markup than a page
//! keeps ("演示文稿过大。"), and the transport's cancellation error once stopped.
std::optional<QByteArray> page(const QString& path, const std::stop_token& stop);

//! The same off the main thread.
QCoro::Task<std::optional<QByteArray>> convert(QString path, std::stop_token stop);

} // namespace SlideConverter
