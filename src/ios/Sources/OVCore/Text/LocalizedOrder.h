#pragma once

#include <QString>

//! The localized standard order of texts that lists show: the current locale's collation,
//! letter case ignored, runs of digits compared by their value ("任务2" before "任务10").
//! Negative, zero or positive, like `QString::compare`.
int localizedStandardCompare(const QString& a, const QString& b);
