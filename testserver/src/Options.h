#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ots {

struct Options {
    std::string fixture;
    std::string host = "127.0.0.1";
    int port = 0;
    std::optional<std::string> certificate;
    std::optional<std::string> key;
    bool testControl = false;
    //! Listening beyond the loopback interface must be asked for: the test-control routes and
    //! the fixture's passwords are open to whoever reaches the port.
    bool allowRemote = false;
    //! Answer the authenticated media paths as a homeserver that predates them does.
    bool legacyMedia = false;
};

//! Parses the command line; throws std::invalid_argument with the reason.
Options parseOptions(const std::vector<std::string>& args);
std::string usage();

} // namespace ots
