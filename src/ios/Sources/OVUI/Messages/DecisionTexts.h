#pragma once

#include "Conversation/Approval.h"

#include <QString>

#include <optional>

//! The words of a request's state, shared by the approval and question cards.
QString decisionStatusText(DecisionStatus status);

//! The human question inside the text the Zudar runtime posts with an approval request: what
//! stands between its fixed opening and closing lines, unchanged; none for another runtime, a
//! text of another request, or nothing in between.
std::optional<QString> zudarPrompt(const Approval& approval, const QString& text);
