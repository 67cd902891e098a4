#pragma once

#include "Server.h"

namespace ots {

//! /_test/: inject an event, switch the Matrix rate limit, expire tokens, drop connections.
//! Installed only with --test-control.
void installTestControl(Router& router, State& state, Server& server);

class ScriptedAgents;
//! /_test/: the count of waiting long polls, and the scripted agents' posts made due at once, so
//! that tests wait on states rather than on time.
void installWaitControl(Router& router, State& state, ScriptedAgents& agents);

} // namespace ots
