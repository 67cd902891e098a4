#pragma once

#include "Messages/MarkdownText.h"

//! Bare web addresses ("http://…", "https://…") in stretches that are neither code nor links,
//! made links to themselves, so that a tap reaches the message's link handler as a written link
//! does. An address ends at white space, "<", ">", a quote or any character outside ASCII (Chinese
//! punctuation follows addresses without a space); trailing sentence punctuation and unmatched
//! closing parentheses are not part of it.
MarkdownText linkWebAddresses(const MarkdownText& text);
