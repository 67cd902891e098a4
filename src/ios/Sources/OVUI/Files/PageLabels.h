#pragma once

#include <QString>

//! The page bar's label: the one-based page and the count; the widest form has the count in both
//! places, so the label keeps its width while paging.
namespace PageLabels {

inline QString label(int page, int count) {
    return QString::number(page + 1) + QStringLiteral(" / ") + QString::number(count);
}

inline QString widest(int count) {
    return label(count - 1, count);
}

} // namespace PageLabels
