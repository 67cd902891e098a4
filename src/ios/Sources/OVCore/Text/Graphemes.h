#pragma once

#include <QString>

//! Counting and cutting by user-perceived characters (grapheme clusters), never by code units.

qsizetype graphemeCount(const QString& text);
//! The first `count` user-perceived characters, or the whole text when it has no more.
QString graphemePrefix(const QString& text, qsizetype count);
//! The longest run of whole user-perceived characters from the start whose UTF-8 takes at most
//! `bytes` bytes.
QString graphemePrefixWithin(const QString& text, qsizetype bytes);
