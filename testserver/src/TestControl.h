#pragma once

#include "Server.h"

namespace ots {

//! /_test/: inject an event, switch the Matrix rate limit, expire tokens, drop connections.
//! Installed only with --test-control.
void installTestControl(Router& router, State& state, Server& server);

} // namespace ots
