#pragma once

#include "Fixture.h"
#include "Server.h"

#include <memory>

namespace ots {

class ScriptedAgents;
//! One running deployment: the state from the fixture, the server and every API on it.
class Deployment {
public:
    Deployment(Fixture fixture, const Options& options);
    ~Deployment();

    int bind() { return server_.bind(); }
    void run() { server_.run(); }
    bool secure() const { return server_.secure(); }

private:
    State state_;
    Server server_;
    std::unique_ptr<ScriptedAgents> agents_;
};

} // namespace ots
