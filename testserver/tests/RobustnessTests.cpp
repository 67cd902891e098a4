#include "Helpers.h"

#include <algorithm>

class Robustness : public Deployment {};

TEST_F(Robustness, MalformedRequestsGetMatrixErrorsAndTheServerStaysUp) {
    const std::string dm = kV3 + "/rooms/" + enc(kDm);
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
        {"GET", dm + "/messages?limit=-4", "", 400, "M_INVALID_PARAM"},
        {"GET", dm + "/messages?from=zz", "", 400, "M_INVALID_PARAM"},
        {"GET", dm + "/messages?from=t99999999999999999999", "", 400, "M_INVALID_PARAM"},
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
    EXPECT_EQ(get(kV3 + "/joined_rooms", alice).status, 200);
}

//! A message whose content holds `depth` nested arrays around a number, padded to `size` bytes.
static std::string nestedMessage(size_t depth, size_t size = 0) {
    std::string body = R"({"msgtype":"m.text","body":"x","deep":)" + std::string(depth, '[') + "1" +
                       std::string(depth, ']') + R"(,"pad":")";
    if (body.size() + 2 < size)
        body += std::string(size - body.size() - 2, 'p');
    return body + "\"}";
}

TEST_F(Robustness, DeepAndLargeEventsAreRefusedAndTheServerStaysUp) {
    const std::string send = kV3 + "/rooms/" + enc(kDm) + "/send/m.room.message/";
    httplib::Headers auth{{"Authorization", "Bearer " + alice}};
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
    int txn = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r = server->raw("PUT", send + "deep-" + std::to_string(++txn), c.body,
                              "application/json", auth);
        EXPECT_MATRIX_ERROR(r, c.status, c.code);
        ASSERT_TRUE(server->alive());
    }
    // What a homeserver accepts: 1,100 levels, and an event just within the size.
    json before = server->sync(alice);
    for (const std::string& body : {nestedMessage(1100), nestedMessage(1, 60000)}) {
        Reply r = server->raw("PUT", send + "fits-" + std::to_string(++txn), body,
                              "application/json", auth);
        ASSERT_EQ(r.status, 200) << r.raw.substr(0, 200);
        // Found by id: the room's scripted agent may answer in between.
        json events = timelineOf(server->sync(alice, before["next_batch"]), kDm);
        auto sent = std::find_if(events.begin(), events.end(), [&](const json& e) {
            return e["event_id"] == r.body["event_id"];
        });
        ASSERT_NE(sent, events.end());
        EXPECT_EQ((*sent)["content"], json::parse(body));
    }
}
