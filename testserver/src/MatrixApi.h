#pragma once

#include "State.h"

namespace ots {

//! Login, logout, sync with its long poll, account data, filters, profiles and push rules.
void installAccountApi(Router& router, State& state);
//! Room reads and writes: messages, events, state, send, redact, membership, markers, search.
void installRoomApi(Router& router, State& state);
//! The media repository under both media paths.
//! `legacy`: the authenticated media paths answer 400 M_UNRECOGNIZED, as on an older homeserver.
void installMediaApi(Router& router, State& state, bool legacy);

//! Reads an integer query item; 400 M_INVALID_PARAM when it is not one.
int64_t intParam(const httplib::Request& req, const std::string& key, int64_t fallback);

} // namespace ots
