/*
 * Sends the server malformed, deeply nested, oversized and unfinished requests, and checks that
 * each is refused with the expected error while ordinary requests are still answered. Requests an
 * HTTP client can express go through the fixture's server; the others are written by hand over a
 * loopback socket, whose reply is read until the server closes and then split into status and
 * JSON. The tests are mostly tables of cases run in a loop, each under a trace that names the
 * failing row.
 */
#include "Helpers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class Robustness : public Deployment {};

TEST_F(Robustness, MalformedRequestsGetMatrixErrorsAndTheServerStaysUp) {
    const std::string dm = kV3 + "/rooms/" + enc(kDm);
    // The expected codes separate the stages of checking a body. A lone "{" does not parse and
    // gives M_NOT_JSON, as do the bytes ff fe, which are not valid UTF-8. "\"text\"" parses but is
    // no object, so it gives M_BAD_JSON. The long from token holds a number beyond 64 bits, and
    // the encoded sync filter reads {"room":{"timeline":{"limit":"x"}}}, a limit of the wrong
    // type.
    struct Case {
        std::string method, path, body;
        int status;
        std::string code;
    } cases[] = {
        {"PUT", dm + "/send/m.room.message/t1", "{", 400, "M_NOT_JSON"},
        {"PUT", dm + "/send/m.room.message/t2", "\"text\"", 400, "M_BAD_JSON"},
        {"PUT", dm + "/send/m.room.message/t3", std::string("{\"a\":\"\xff\xfe\"}"), 400,
         "M_NOT_JSON"},
        {"POST", kV3 + "/createRoom", "[]", 400, "M_BAD_JSON"},
        {"POST", kV3 + "/createRoom", R"({"invite":"bob"})", 400, "M_BAD_JSON"},
        {"POST", kV3 + "/createRoom", R"({"invite":[3]})", 400, "M_INVALID_PARAM"},
        {"POST", kV3 + "/createRoom", R"({"preset":"odd"})", 400, "M_INVALID_PARAM"},
        {"POST", dm + "/read_markers", "nonsense", 400, "M_NOT_JSON"},
        {"PUT", dm + "/redact/%24dm1/r1", "{", 400, "M_NOT_JSON"},
        {"POST", kV3 + "/search", "{}", 400, "M_BAD_JSON"},
        {"GET", dm + "/messages?dir=x", "", 400, "M_INVALID_PARAM"},
        {"GET", dm + "/messages", "", 400, "M_MISSING_PARAM"},
        {"GET", dm + "/messages?dir=b&limit=-4", "", 400, "M_INVALID_PARAM"},
        {"GET", dm + "/messages?dir=b&from=zz", "", 400, "M_INVALID_PARAM"},
        {"GET", dm + "/messages?dir=b&from=t99999999999999999999", "", 400, "M_INVALID_PARAM"},
        {"GET", kV3 + "/rooms/%zz/state", "", 404, "M_UNRECOGNIZED"},
        {"GET", kV3 + "/no/such/endpoint", "", 404, "M_UNRECOGNIZED"},
        {"DELETE", kV3 + "/joined_rooms", "", 405, "M_UNRECOGNIZED"},
        {"PUT", kV3 + "/user/%40alice%3Aorvanta.local/account_data/m.direct", "[1]", 400,
         "M_BAD_JSON"},
        {"POST", kV3 + "/join/not-a-room", "{}", 400, "M_INVALID_PARAM"},
        {"GET",
         kV3 + "/sync?filter=%7B%22room%22%3A%7B%22timeline%22%3A%7B%22limit%22%3A%22x%22%7D%7D%7D",
         "", 400, "M_INVALID_PARAM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        Reply r = server->raw(c.method, c.path, c.body, "application/json",
                              {{"Authorization", "Bearer " + alice}});
        EXPECT_MATRIX_ERROR(r, c.status, c.code);
    }
    EXPECT_TRUE(server->alive());
    // An ordinary signed-in request must still succeed after the whole table has run.
    EXPECT_EQ(get(kV3 + "/joined_rooms", alice).status, 200);
}

//! A message whose content holds `depth` nested arrays around a number, padded to `size` bytes.
static std::string nestedMessage(size_t depth, size_t size = 0) {
    std::string body = R"({"msgtype":"m.text","body":"x","deep":)" + std::string(depth, '[') + "1" +
                       std::string(depth, ']') + R"(,"pad":")";
    // The closing quote and brace take the last 2 bytes, so padding fills up to size - 2 and a
    // size of 65537 gives exactly 65,537 bytes. With the default of 0, or a body already long
    // enough, nothing is added; adding 2 on the left keeps the unsigned subtraction below from
    // wrapping.
    if (body.size() + 2 < size)
        body += std::string(size - body.size() - 2, 'p');
    return body + "\"}";
}

TEST_F(Robustness, DeepAndLargeEventsAreRefusedAndTheServerStaysUp) {
    const std::string send = kV3 + "/rooms/" + enc(kDm) + "/send/m.room.message/";
    httplib::Headers auth{{"Authorization", "Bearer " + alice}};
    // The rows part depth from size. 30,000 levels make 60,000 bytes of brackets, which stays
    // under the 65,537 bytes refused as too large, so that 400 is owed to the nesting alone. The
    // last two rows nest only once and are refused for their size.
    struct Case {
        std::string name, body;
        int status;
        std::string code;
    } cases[] = {
        {"100,000 levels", nestedMessage(100000), 400, "M_BAD_JSON"},
        {"30,000 levels in 60 KB", nestedMessage(30000), 400, "M_BAD_JSON"},
        {"just too large", nestedMessage(1, 65537), 413, "M_TOO_LARGE"},
        {"8 MB", nestedMessage(1, 8 * 1024 * 1024), 413, "M_TOO_LARGE"},
    };
    // Counts on through both loops so that every send has its own transaction id; a reused id
    // would count as a repeat of the earlier send.
    int txn = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r = server->raw("PUT", send + "deep-" + std::to_string(++txn), c.body,
                              "application/json", auth);
        EXPECT_MATRIX_ERROR(r, c.status, c.code);
        // Stops at the first case that takes the server down, since later rows would fail for that
        // reason only.
        ASSERT_TRUE(server->alive());
    }
    // What a homeserver accepts: 1,100 levels, and an event just within the size.
    json before = server->sync(alice);
    // Both rounds sync from the same token taken before the loop, so the second reply may hold the
    // first round's event as well.
    for (const std::string& body : {nestedMessage(1100), nestedMessage(1, 60000)}) {
        Reply r = server->raw("PUT", send + "fits-" + std::to_string(++txn), body,
                              "application/json", auth);
        // The reply is cut to 200 characters to keep a failure message readable.
        ASSERT_EQ(r.status, 200) << r.raw.substr(0, 200);
        // Found by id: the room's scripted agent may answer in between.
        json events = timelineOf(server->sync(alice, before["next_batch"]), kDm);
        auto sent = std::find_if(events.begin(), events.end(), [&](const json& e) {
            return e["event_id"] == r.body["event_id"];
        });
        // Has to be an ASSERT: the next line dereferences the iterator.
        ASSERT_NE(sent, events.end());
        // Compares parsed values, so the order of keys and the spacing do not matter.
        EXPECT_EQ((*sent)["content"], json::parse(body));
    }
}

//! A plain connection to the deployment, for requests no HTTP client would send. Every read
//! gives up after a generous bound, so a server that never answers fails the test, not hangs it.
class Connection {
public:
    // A failed connect is only remembered in connected_, so callers check connected() before they
    // write or read.
    explicit Connection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The timeout applies to each recv call, not to the whole exchange: a server that keeps
        // sending small pieces restarts the 60 seconds each time.
        timeval bound{kBoundSeconds, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    ~Connection() { close(fd_); }
    // The destructor closes the descriptor, so a copy would close it a second time, by then
    // perhaps belonging to another connection.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return connected_; }
    // MSG_NOSIGNAL turns a write to a closed connection into a false result; without it SIGPIPE
    // would end the test process. A partial send also counts as failure.
    bool write(const std::string& text) const {
        return send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }
    //! Everything the server sends until it closes the connection or the bound passes.
    std::string readToEnd() const {
        std::string out;
        char buffer[4096];
        ssize_t n;
        // A result of 0 means the server closed, a negative one an error or the timeout. Either
        // way the caller gets what had arrived, perhaps nothing.
        while ((n = recv(fd_, buffer, sizeof(buffer), 0)) > 0)
            out.append(buffer, size_t(n));
        return out;
    }
    //! Neither closed by the server nor holding anything to read.
    bool idle() const {
        char c;
        // MSG_PEEK leaves a waiting byte in place and MSG_DONTWAIT returns at once. A waiting byte
        // gives 1, a closed connection 0, and only an open, quiet one gives -1 with EAGAIN.
        return recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
    }
    //! Waits, within the bound, for the server to close the connection.
    bool closedByServer() const {
        // poll wakes for data as well as for a close, so data is read and dropped and the wait
        // starts again with a fresh bound. A recv of 0 or an error counts as closed; a poll that
        // times out returns 0 and ends the loop.
        pollfd entry{fd_, POLLIN, 0};
        char buffer[4096];
        while (poll(&entry, 1, kBoundSeconds * 1000) == 1)
            if (recv(fd_, buffer, sizeof(buffer), 0) <= 0)
                return true;
        return false;
    }

private:
    static constexpr int kBoundSeconds = 60;
    int fd_;
    bool connected_ = false;
};

//! The status and the JSON body of one reply read to its end.
static std::pair<int, json> parseReply(const std::string& reply) {
    size_t headEnd = reply.find("\r\n\r\n");
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos)
        return {0, nullptr};
    return {std::stoi(reply.substr(9, 3)), json::parse(reply.substr(headEnd + 4), nullptr, false)};
}

TEST_F(Robustness, OversizedDeclaredBodiesAreRefusedUnread) {
    // The length is only declared in the Content-Length header and never sent; 1ULL << 40 is
    // 1,099,511,627,776 bytes. An empty code marks the /api/v1 path, whose error needs an "error"
    // member but no errcode.
    struct Case {
        std::string name, head;
        size_t length;
        std::string code;
    } cases[] = {
        {"1 TB event", "PUT " + kV3 + "/rooms/" + enc(kDm) + "/send/m.room.message/big-1",
         1ULL << 40, "M_TOO_LARGE"},
        {"200 MB event", "PUT " + kV3 + "/rooms/" + enc(kDm) + "/send/m.room.message/big-2",
         200'000'000, "M_TOO_LARGE"},
        {"1 TB upload", "POST /_matrix/media/v3/upload?filename=a.bin", 1ULL << 40, "M_TOO_LARGE"},
        {"200 MB personal file", "PUT /api/v1/humans/%40alice%3Aorvanta.local/files/a.bin",
         200'000'000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own connection, as the reply is read until the server closes it.
        Connection connection(server->port());
        ASSERT_TRUE(connection.connected());
        // Only the head goes out: an answer that waits for the body never comes.
        ASSERT_TRUE(connection.write(c.head + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                     "Authorization: Bearer " + alice + "\r\n" +
                                     "Content-Type: application/octet-stream\r\n" +
                                     "Content-Length: " + std::to_string(c.length) + "\r\n\r\n"));
        auto [status, body] = parseReply(connection.readToEnd());
        EXPECT_EQ(status, 413);
        ASSERT_TRUE(body.is_object()) << "the refusal is a JSON error";
        if (c.code.empty())
            EXPECT_TRUE(body.contains("error")) << body;
        else
            EXPECT_EQ(body.value("errcode", ""), c.code) << body;
    }
    EXPECT_EQ(get(kV3 + "/joined_rooms", alice).status, 200);
}

TEST_F(Robustness, UnreadableDeclaredLengthsGetTheirJSONError) {
    // None of these lengths is a plain run of digits: a minus sign, trailing letters, a plus sign.
    // As above, an empty code stands for the error form without an errcode.
    struct Case {
        std::string path, length, code;
    } cases[] = {
        {kV3 + "/rooms/" + enc(kDm) + "/send/m.room.message/len-1", "-5", "M_UNKNOWN"},
        {kV3 + "/rooms/" + enc(kDm) + "/send/m.room.message/len-2", "12abc", "M_UNKNOWN"},
        {kV3 + "/rooms/" + enc(kDm) + "/send/m.room.message/len-3", "+7", "M_UNKNOWN"},
        {"/api/v1/humans/%40alice%3Aorvanta.local/files/a.bin", "-1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Connection connection(server->port());
        ASSERT_TRUE(connection.connected());
        // Here a small body does follow the head, so the refusal concerns the unreadable length
        // and not missing bytes.
        ASSERT_TRUE(connection.write("PUT " + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                     "Authorization: Bearer " + alice + "\r\n" +
                                     "Content-Type: application/json\r\n" +
                                     "Content-Length: " + c.length + "\r\n\r\n{}"));
        auto [status, body] = parseReply(connection.readToEnd());
        EXPECT_EQ(status, 400);
        ASSERT_TRUE(body.is_object()) << "the refusal is a JSON error";
        if (c.code.empty())
            EXPECT_TRUE(body.contains("error")) << body;
        else
            EXPECT_EQ(body.value("errcode", ""), c.code) << body;
    }
    EXPECT_EQ(get(kV3 + "/joined_rooms", alice).status, 200);
}

TEST_F(Robustness, IdleConnectionsHoldUpNoOtherClient) {
    // The second case stops after a complete header line but before the blank line that ends the
    // head, so the server cannot yet treat it as a request.
    struct Case {
        std::string name, sent;
    } cases[] = {
        {"silent", ""},
        {"halfway through its headers",
         "GET /_matrix/client/versions HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps all 600 connections open until the round ends. They are held by pointer because a
        // Connection cannot be copied or moved.
        std::vector<std::unique_ptr<Connection>> idle;
        for (int i = 0; i < 600; ++i) {
            idle.push_back(std::make_unique<Connection>(server->port()));
            ASSERT_TRUE(idle.back()->connected());
            ASSERT_TRUE(c.sent.empty() || idle.back()->write(c.sent));
        }
        EXPECT_EQ(get(kV3 + "/joined_rooms", alice).status, 200);
        // Answered while the idle ones still wait, not once the server has given up on them.
        EXPECT_TRUE(std::all_of(idle.begin(), idle.end(),
                                [](const auto& connection) { return connection->idle(); }));
        // Waits on the connections one after another and stops at the first that stays open past
        // its bound. This must come after the idle check, since it uses up the very state that
        // check looks at.
        EXPECT_TRUE(std::all_of(idle.begin(), idle.end(), [](const auto& connection) {
            return connection->closedByServer();
        })) << "idle connections are closed by the server";
    }
}
