#pragma once

#include <QString>

//! The text with traditional Chinese characters written in their simplified form (ICU's
//! "Traditional-Simplified" transliterator); empty when ICU cannot convert it.
QString simplifiedChinese(const QString& text);
