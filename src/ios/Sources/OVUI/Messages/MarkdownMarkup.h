#pragma once

#include "Messages/MarkdownText.h"
#include "Messages/MessageMentions.h"
#include "Style/Environment.h"
#include "Style/Style.h"

#include <QString>

//! One block's text ready for a rich-text item: escaped markup and, where links or check marks
//! would read badly, a spoken label.
struct RenderedText {
    //! Every character of the source is escaped; only our own tags are markup.
    QString markup;
    //! Empty when the text speaks for itself.
    QString accessibleLabel;

    bool operator==(const RenderedText&) const = default;
};

//! The mention colour of links to members.
inline constexpr ColorPair kMentionBlue{0x175ccd, 0x79b5ff};

//! Mentions replaced by member links, inline code on the canvas colour, "✅" as a running-colour
//! check mark.
RenderedText renderMarkdownText(const MarkdownText& text, const MessageMentions& mentions,
                                Environment::ColorScheme scheme);
