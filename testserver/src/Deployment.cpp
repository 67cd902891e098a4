/*
 * Joins the parts of one server: the state is built first, the server and the route installers
 * work on it by reference, and the scripted agents follow. The test control routes come last,
 * because installWaitControl needs the agents to exist.
 */
#include "Deployment.h"

#include "ControllerApi.h"
#include "DashboardApi.h"
#include "MatrixApi.h"
#include "ScriptedAgents.h"
#include "TestControl.h"

namespace ots {

static Data prepared(Data data, bool secure) {
    data.secure = secure;
    return data;
}

Deployment::Deployment(Fixture fixture, const Options& options)
    : state_(prepared(std::move(fixture.data), options.certificate.has_value())),
      server_(state_, options) {
    Router& router = server_.router();
    installAccountApi(router, state_);
    installRoomApi(router, state_);
    installMediaApi(router, state_, options.legacyMedia);
    installControllerApi(router, state_);
    installDashboardApi(router, state_);
    agents_ = std::make_unique<ScriptedAgents>(state_, std::move(fixture.agents));
    if (options.testControl) {
        installTestControl(router, state_, server_);
        installWaitControl(router, state_, *agents_);
    }
}

// Defined here because the header only forward-declares ScriptedAgents, and unique_ptr needs the
// full type to delete it.
Deployment::~Deployment() = default;

} // namespace ots
