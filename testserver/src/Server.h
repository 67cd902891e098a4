#pragma once

#include "Options.h"
#include "State.h"

#include <memory>

namespace ots {

//! The HTTP(S) front: one router behind a thread per connection, so that hundreds of sync long
//! polls can wait at once, with the Matrix rate limit, the body limit and the error mapping in
//! one place.
class Server {
public:
    Server(State& state, const Options& options);
    ~Server();

    Router& router() { return router_; }
    //! Binds the listening socket; returns the port or throws std::runtime_error.
    int bind();
    void run();
    void stop();
    //! Shuts down every accepted connection except the one from `peer`:`port`.
    void dropConnections(const std::string& peer, int port);
    bool secure() const { return secure_; }

private:
    void handle(const httplib::Request& req, httplib::Response& res);
    //! Answers a request whose declared body exceeds what any route takes, or whose length is no
    //! count, before it is read.
    bool refuseOversized(const httplib::Request& req, httplib::Response& res) const;
    static void preferGzip(const httplib::Request& req);
    //! Calls `act` with the socket of every accepted connection.
    template <class Act> void forEachConnection(Act act) const;

    State& state_;
    Options options_;
    Router router_;
    std::unique_ptr<httplib::Server> http_;
    bool secure_ = false;
    int listenSocket_ = -1;
    int port_ = 0;
    size_t bodyLimit_ = 0;
};

} // namespace ots
