/*
 * Turns the command line into Options and throws std::invalid_argument with a readable message for
 * whatever it cannot accept. Arguments are read from left to right, and the rules that span
 * several options are checked once the last one is read. Unless remote access is asked for, the
 * host must be a loopback address.
 */
#include "Options.h"

#include <arpa/inet.h>

#include <stdexcept>

namespace ots {

std::string usage() {
    return "usage: orvanta-testserver --fixture FILE [--listen 127.0.0.1:PORT] "
           "[--allow-remote] [--tls CERT KEY] [--test-control] [--legacy-media]";
}

// Accepts 0 to 65535 in plain digits. Five digits at most keep stoi from overflowing, so 99999
// reaches the range test and fails there.
static int parsePort(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("bad port: " + text);
    int port = std::stoi(text);
    if (port > 65535)
        throw std::invalid_argument("bad port: " + text);
    return port;
}

// Names other than "localhost" are not resolved and count as remote.
static bool isLoopback(const std::string& host) {
    if (host == "localhost")
        return true;
    in_addr v4{};
    // The whole 127.x.x.x block is loopback, so only the top byte counts; ntohl puts it there on
    // every byte order.
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    // inet_pton does not take brackets, so "[::1]" is tried as "::1".
    std::string bare = host.size() > 2 && host.front() == '[' && host.back() == ']'
                           ? host.substr(1, host.size() - 2)
                           : host;
    in6_addr v6{};
    return inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    // Moves the loop's own index, so the value is not read again as an option.
    auto value = [&](size_t& i) -> const std::string& {
        if (i + 1 >= args.size())
            throw std::invalid_argument(args[i] + " needs a value");
        return args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--fixture") {
            options.fixture = value(i);
        } else if (arg == "--listen") {
            const std::string& listen = value(i);
            // The last colon separates the port, which lets "[::1]:8008" split into "[::1]" and
            // 8008. ":8008" has no host and is refused.
            size_t colon = listen.rfind(':');
            if (colon == std::string::npos || colon == 0)
                throw std::invalid_argument("--listen wants HOST:PORT, got " + listen);
            options.host = listen.substr(0, colon);
            options.port = parsePort(listen.substr(colon + 1));
        } else if (arg == "--tls") {
            // Two separate statements, since the certificate must be taken before the key.
            options.certificate = value(i);
            options.key = value(i);
        } else if (arg == "--test-control") {
            options.testControl = true;
        } else if (arg == "--allow-remote") {
            options.allowRemote = true;
        } else if (arg == "--legacy-media") {
            options.legacyMedia = true;
        } else {
            throw std::invalid_argument("unknown argument " + arg);
        }
    }
    if (options.fixture.empty())
        throw std::invalid_argument("--fixture is required");
    // Has to wait until the loop is done, because --allow-remote may come after --listen.
    if (!options.allowRemote && !isLoopback(options.host))
        throw std::invalid_argument("refusing to listen on " + options.host +
                                    ": not a loopback address; pass --allow-remote to open the "
                                    "deployment (and its test routes) to the network");
    return options;
}

} // namespace ots
