#include "Server.h"

#include "ConnectionThreads.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace ots {

static constexpr size_t kMostThreads = 2048;
static constexpr int kBacklog = 1024;
//! A connection silent this long between requests or within one is closed.
static constexpr time_t kIdleSeconds = 5;
//! Bodies up to this size are read whole even when the route will refuse them, so that a client
//! that writes its whole request before it reads hears the route's refusal.
static constexpr size_t kReadWholeBytes = 16 * 1024 * 1024;
//! Room for a multipart upload's envelope beyond the upload limit.
static constexpr size_t kEnvelopeBytes = 64 * 1024;

static bool matrixPath(const httplib::Request& req) {
    return req.path.rfind("/_matrix/", 0) == 0;
}

//! The body length a request declares: 0 without one, none when it is no decimal count.
static std::optional<size_t> declaredLength(const httplib::Request& req) {
    if (!req.has_header("Content-Length"))
        return 0;
    const std::string text = req.get_header_value("Content-Length");
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    try {
        return std::stoull(text);
    } catch (const std::out_of_range&) {
        return SIZE_MAX;
    }
}

Server::Server(State& state, const Options& options) : state_(state), options_(options) {
    if (options.certificate) {
        auto tls = std::make_unique<httplib::SSLServer>(options.certificate->c_str(),
                                                        options.key->c_str());
        if (!tls->is_valid())
            throw std::runtime_error("cannot load the TLS certificate chain " +
                                     *options.certificate + " or key " + *options.key);
        http_ = std::move(tls);
        secure_ = true;
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    http_->new_task_queue = [] { return new ConnectionThreads(kMostThreads); };
    http_->set_keep_alive_max_count(1000);
    http_->set_keep_alive_timeout(kIdleSeconds);
    http_->set_read_timeout(kIdleSeconds);
    // No route takes more than an upload; a larger declared body is refused unread.
    bodyLimit_ = std::max(state.with([](Data& d) { return d.maxUploadBytes; }), kReadWholeBytes) +
                 kEnvelopeBytes;
    http_->set_payload_max_length(bodyLimit_);
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        preferGzip(req);
        return refuseOversized(req, res) ? httplib::Server::HandlerResponse::Handled
                                         : httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_socket_options([this](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        if (listenSocket_ < 0)
            listenSocket_ = sock;
    });
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        handle(req, res);
    };
    const std::string any = "[\\s\\S]*";
    http_->Get(any, handler);
    http_->Post(any, handler);
    http_->Put(any, handler);
    http_->Delete(any, handler);
    http_->Patch(any, handler);
    http_->Options(any, handler);
}

Server::~Server() = default;

// The library answers "br" with Brotli at its slowest quality: seconds for a large sync. A client
// that also takes gzip gets that instead. The request is the library's own object, not a constant
// one, so its header may be changed before it is answered.
void Server::preferGzip(const httplib::Request& req) {
    auto& headers = const_cast<httplib::Request&>(req).headers;
    const auto encodings = headers.find("Accept-Encoding");
    if (encodings != headers.end() && encodings->second.find("gzip") != std::string::npos)
        encodings->second = "gzip";
}

int Server::bind() {
    if (options_.port == 0) {
        port_ = http_->bind_to_any_port(options_.host.c_str());
        if (port_ <= 0)
            throw std::runtime_error("cannot listen on " + options_.host + ":0");
    } else {
        if (!http_->bind_to_port(options_.host.c_str(), options_.port))
            throw std::runtime_error("cannot listen on " + options_.host + ":" +
                                     std::to_string(options_.port) +
                                     " (address in use or not available)");
        port_ = options_.port;
    }
    // The library listens with a tiny backlog; a burst of pollers needs a deeper queue.
    if (listenSocket_ >= 0)
        ::listen(listenSocket_, kBacklog);
    return port_;
}

void Server::run() {
    http_->listen_after_bind();
}

void Server::stop() {
    http_->stop();
}

static void sendRateLimit(httplib::Response& res, int64_t retryAfterMs) {
    sendJson(res, 429,
             {{"errcode", "M_LIMIT_EXCEEDED"},
              {"error", "Too Many Requests"},
              {"retry_after_ms", retryAfterMs}});
    res.set_header("Retry-After", std::to_string((retryAfterMs + 999) / 1000));
}

void Server::handle(const httplib::Request& req, httplib::Response& res) {
    bool matrix = matrixPath(req);
    try {
        if (matrix) {
            auto limit = state_.with([](Data& d) { return d.rateLimit; });
            if (limit.on) {
                sendRateLimit(res, limit.retryAfterMs);
                return;
            }
        }
        switch (router_.dispatch(req, res)) {
        case Router::Outcome::handled:
            return;
        case Router::Outcome::noPath:
            if (matrix)
                matrixError(404, "M_UNRECOGNIZED", "Unrecognized request");
            plainError(404, "未找到");
        case Router::Outcome::noMethod:
            if (matrix)
                matrixError(405, "M_UNRECOGNIZED", "Unrecognized request");
            plainError(405, "不支持的请求方法");
        }
    } catch (const ApiError& e) {
        sendJson(res, e.status, e.body);
        for (const auto& [key, value] : e.headers)
            res.set_header(key, value);
    } catch (const json::exception& e) {
        if (matrix)
            sendJson(res, 400, {{"errcode", "M_BAD_JSON"}, {"error", e.what()}});
        else
            sendJson(res, 400, {{"error", std::string("请求格式不正确：") + e.what()}});
    } catch (const std::exception& e) {
        if (matrix)
            sendJson(res, 500, {{"errcode", "M_UNKNOWN"}, {"error", e.what()}});
        else
            sendJson(res, 500, {{"error", e.what()}});
    }
}

static bool peerIs(int fd, const std::string& peer, int port) {
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        addr.sin_family != AF_INET)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof(text));
    return peer == text && ntohs(addr.sin_port) == port;
}

static int localPort(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        addr.sin_family != AF_INET)
        return -1;
    return ntohs(addr.sin_port);
}

template <class Act> void Server::forEachConnection(Act act) const {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        int fd = std::atoi(entry->d_name);
        struct stat info {};
        if (fd == dirfd(dir) || fd == listenSocket_ || fstat(fd, &info) != 0 ||
            !S_ISSOCK(info.st_mode))
            continue;
        int listening = 0;
        socklen_t len = sizeof(listening);
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || listening)
            continue;
        if (localPort(fd) == port_)
            act(fd);
    }
    closedir(dir);
}

bool Server::refuseOversized(const httplib::Request& req, httplib::Response& res) const {
    const std::optional<size_t> length = declaredLength(req);
    if (length && *length <= bodyLimit_)
        return false;
    // A length that is no count leaves the body's end unknown: it is refused as malformed.
    res.status = length ? 413 : 400;
    const bool matrix = matrixPath(req);
    const json error =
        length ? (matrix ? json{{"errcode", "M_TOO_LARGE"}, {"error", "Request body is too large."}}
                         : json{{"error", "请求内容过大"}})
               : (matrix ? json{{"errcode", "M_UNKNOWN"}, {"error", "Invalid Content-Length."}}
                         : json{{"error", "请求长度无效"}});
    const std::string body = error.dump();
    res.set_header("Connection", "close");
    // Once the reply is out nothing more is read, so the unread body is neither kept nor taken
    // for the next request.
    res.set_content_provider(
        body.size(), "application/json",
        [body](size_t offset, size_t length, httplib::DataSink& sink) {
            return sink.write(body.data() + offset, length);
        },
        [this, peer = req.remote_addr, port = req.remote_port](bool) {
            forEachConnection([&](int fd) {
                if (peerIs(fd, peer, port))
                    ::shutdown(fd, SHUT_RD);
            });
        });
    return true;
}

void Server::dropConnections(const std::string& peer, int port) {
    forEachConnection([&](int fd) {
        if (!peerIs(fd, peer, port))
            ::shutdown(fd, SHUT_RDWR);
    });
}

} // namespace ots
