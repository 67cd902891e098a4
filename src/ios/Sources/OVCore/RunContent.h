#pragma once

#include "JSONValue.h"

#include <optional>

//! Agent run content: "org.orvanta.run" (version, run_id, blocks) and the flat row markers beside
//! it. The `ChatMessage` run accessors are defined in RunContent.cpp over these readers.

//! The run id of a content: "run_id" of its run content, else "org.orvanta.run_id".
std::optional<QString> runIDOf(const JSONObject& content);

//! The object blocks of a run content of version "1"; empty for any other content.
QList<JSONObject> runBlocksOf(const JSONObject& content);
