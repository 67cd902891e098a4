#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace ots {

//! A homeserver's predefined push rules for `user` ("@local:server"), as one ruleset
//! {"override", "content", "room", "sender", "underride"}; no rule is ever changed here.
nlohmann::json defaultPushRules(const std::string& user);

} // namespace ots
