#pragma once

#include "State.h"

namespace ots {

//! The controller under /api/v1, authorised by the person's Matrix access token.
void installControllerApi(Router& router, State& state);

//! The signed-in person's controller profile name; 401 or 403 as the controller words them.
std::string controllerUser(const Data& data, const httplib::Request& req, std::string* matrixUser);

} // namespace ots
