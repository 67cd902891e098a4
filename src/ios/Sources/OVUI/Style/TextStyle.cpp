#include "Style/TextStyle.h"

#include <array>

namespace {

constexpr int kSizes = 12;
using Row = std::array<int, kSizes>;

// Columns run from the smallest size to the largest accessibility size.
constexpr Row kBody{14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53};
constexpr Row kCallout{13, 14, 15, 16, 18, 20, 22, 26, 32, 38, 44, 51};
constexpr Row kSubheadline{12, 13, 14, 15, 17, 19, 21, 25, 30, 36, 42, 48};
constexpr Row kFootnote{12, 12, 12, 13, 15, 17, 19, 23, 27, 33, 38, 44};
constexpr Row kCaption{11, 11, 11, 12, 14, 16, 18, 22, 26, 32, 37, 43};

const Row& row(TextStyle style) {
    switch (style) {
    case TextStyle::Body:
    case TextStyle::Headline:
        return kBody;
    case TextStyle::Callout:
        return kCallout;
    case TextStyle::Subheadline:
        return kSubheadline;
    case TextStyle::Footnote:
        return kFootnote;
    case TextStyle::Caption:
        return kCaption;
    }
    return kBody;
}

} // namespace

int textStylePointSize(TextStyle style, Environment::TextSize size) {
    return row(style)[static_cast<size_t>(size)];
}

double scaledPointSize(double base, TextStyle relativeTo, Environment::TextSize size) {
    const int standard = textStylePointSize(relativeTo, Environment::TextSize::Large);
    return base * textStylePointSize(relativeTo, size) / standard;
}
