#pragma once

#include "State.h"

namespace ots {

//! The dashboard under /dashboard/api/ with its "ov_dash_sess" cookie session; every route
//! ends in "/". Also the squad catalogue files under /skills/.
void installDashboardApi(Router& router, State& state);

} // namespace ots
