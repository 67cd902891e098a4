#pragma once

#include "State.h"

#include <stdexcept>

namespace ots {

struct FixtureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

//! The scripted agent rules of a fixture, checked against its rooms and users.
struct AgentRule {
    std::string agent;
    std::string room;
    std::string from;
    std::optional<std::string> match;
    bool once = false;
    json posts;
    //! Posted instead of the rest of a firing when the person stops its run.
    json onStop = json::array();
    //! By the "answer" of an answer to one of a firing's posts: posted instead of the rest of it.
    json onAnswer = json::object();
};

struct Fixture {
    Data data;
    std::vector<AgentRule> agents;
};

//! Reads and checks a fixture file; every fault is a FixtureError naming where it is.
Fixture loadFixture(const std::string& path);
Fixture parseFixture(const json& root);

//! A file given in a fixture: a JSON string (text), or {"text"|"base64", "content_type"}.
StoredFile fixtureFile(const json& value, const std::string& name, const std::string& where);

} // namespace ots
