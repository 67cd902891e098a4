#pragma once

#include <QFunctionPointer>

//! The media library (Media/): what needs QtMultimedia, QtPdf, ZXing, libzip or PocketSphinx, so
//! that a launch loads none of them. The QML engine loads it with the first view importing
//! Orvanta.Media; the app's own C++ reaches it here, through one factory per interface, loaded
//! with the first call and kept loaded.
namespace MediaLibrary {

//! The library's factory of this name; null when the library does not load (a feature then shows
//! its own failure).
QFunctionPointer factory(const char* name);

} // namespace MediaLibrary
