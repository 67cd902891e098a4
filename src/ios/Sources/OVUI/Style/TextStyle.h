#pragma once

#include "Style/Environment.h"

//! The phone platform's text styles that our fonts start from.
enum class TextStyle { Body, Callout, Subheadline, Footnote, Caption, Headline };

//! The platform's point size of a text style at a Dynamic Type size.
int textStylePointSize(TextStyle style, Environment::TextSize size);

//! A size given at the default text size, grown or shrunk as `relativeTo` is.
double scaledPointSize(double base, TextStyle relativeTo, Environment::TextSize size);
