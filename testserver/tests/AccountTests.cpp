/*
 * Checks the account side of the Matrix client API over HTTP: login and logout, the older path
 * prefix, account data, avatars, joined rooms and push rules. The tests use alice and bob as ready
 * access tokens and log in again only where a second session matters. Most assert the status
 * first, with the raw reply as the message, so that a refused request is reported before its body
 * is picked apart. Refusals are compared by both HTTP status and Matrix error code.
 */
#include "Helpers.h"

#include <algorithm>

// Adds nothing to the base; it gives these tests a suite name of their own.
class Account : public Deployment {};

TEST_F(Account, LoginReplyCarriesTokenUserAndDevice) {
    Reply r = post(kV3 + "/login",
                   {{"type", "m.login.password"},
                    {"identifier", {{"type", "m.id.user"}, {"user", "alice"}}},
                    {"password", "alice-secret"},
                    {"initial_device_display_name", "Orvanta iOS"}},
                   {});
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["user_id"], "@alice:orvanta.local");
    EXPECT_TRUE(r.body["access_token"].is_string());
    EXPECT_TRUE(r.body["device_id"].is_string());
    // The alice token was issued by an earlier login. If a login handed out the same token again,
    // logging out on one device would end the other too.
    EXPECT_NE(r.body["access_token"], alice) << "every login is a new device";
}

TEST_F(Account, OlderClientPathsServeTheSameRoutes) {
    const std::string r0 = "/_matrix/client/r0";
    Reply login = post(r0 + "/login",
                       {{"type", "m.login.password"},
                        {"identifier", {{"type", "m.id.user"}, {"user", "alice"}}},
                        {"password", "alice-secret"}},
                       {});
    ASSERT_EQ(login.status, 200) << login.raw;
    // This token comes from the r0 login and is used below on both prefixes, which shows that they
    // share their sessions.
    const std::string token = login.body["access_token"];
    // The last path segment, r0-1, is the transaction id that the client chooses. The room id is
    // encoded because it holds characters with a meaning in URLs.
    Reply sent = put(r0 + "/rooms/" + enc(kTeam) + "/send/m.room.message/r0-1",
                     {{"msgtype", "m.text"}, {"body", "旧路径"}}, token);
    ASSERT_EQ(sent.status, 200) << sent.raw;
    Reply sync = get(r0 + "/sync?filter=" + enc(kClientFilter), token);
    ASSERT_EQ(sync.status, 200) << sync.raw;
    const json events = timelineOf(sync.body, kTeam);
    // Looks for the event by its id anywhere in the timeline, so events already in the room do not
    // disturb the test.
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const json& e) {
        return e["event_id"] == sent.body["event_id"];
    })) << sync.raw;
    EXPECT_EQ(get(r0 + "/joined_rooms", token).body, get(kV3 + "/joined_rooms", token).body);
    EXPECT_MATRIX_ERROR(get(r0 + "/joined_rooms", ""), 401, "M_MISSING_TOKEN");
    // Sent with a valid token, so the 404 can only come from the route and not from a failed login
    // check.
    EXPECT_MATRIX_ERROR(get(r0 + "/no_such_route", token), 404, "M_UNRECOGNIZED");
    Reply versions = get("/_matrix/client/versions", {});
    // The quotes belong to the text searched for, so the version must stand as a complete JSON
    // string and not as part of a longer one.
    EXPECT_NE(versions.raw.find("\"r0.6.1\""), std::string::npos) << versions.raw;
}

TEST_F(Account, RefusedLoginsUseTheMatrixErrors) {
    // Each row is a request body with the status and code it must get. A wrong password and an
    // unknown user share one answer, so the reply does not tell which names exist. The other rows
    // separate a missing field (M_MISSING_PARAM), a field of the wrong type (M_BAD_JSON) and an
    // unsupported login type (M_UNKNOWN). The last two separate valid JSON that is not an object
    // from text that is not JSON at all.
    struct Case {
        std::string body;
        int status;
        std::string code;
    } cases[] = {
        {R"({"type":"m.login.password","identifier":{"type":"m.id.user","user":"alice"},"password":"wrong"})",
         403, "M_FORBIDDEN"},
        {R"({"type":"m.login.password","identifier":{"type":"m.id.user","user":"nobody"},"password":"x"})",
         403, "M_FORBIDDEN"},
        {R"({"type":"m.login.password","identifier":{"type":"m.id.user","user":"alice"}})", 400,
         "M_MISSING_PARAM"},
        {R"({"type":"m.login.password","identifier":{"type":"m.id.user","user":7},"password":"x"})",
         400, "M_BAD_JSON"},
        {R"({"type":"m.login.password","identifier":"alice","password":"x"})", 400, "M_BAD_JSON"},
        {R"({"type":"m.login.token","token":"x"})", 400, "M_UNKNOWN"},
        {R"([1,2])", 400, "M_BAD_JSON"},
        {R"({"type":)", 400, "M_NOT_JSON"},
    };
    for (const auto& c : cases) {
        // Adds the request body to any failure in this round, as all rows fail on the same source
        // line.
        SCOPED_TRACE(c.body);
        // Sent as raw text because the cut-off body of the last row could not be built as a json
        // value.
        Reply r = server->raw("POST", kV3 + "/login", c.body, "application/json");
        EXPECT_MATRIX_ERROR(r, c.status, c.code);
    }
}

TEST_F(Account, LogoutEndsOnlyThatToken) {
    // A second session of the same user, there to show that logout goes by token and not by user.
    std::string second = server->login("alice", "alice-secret");
    Reply out = post(kV3 + "/logout", json::object(), alice);
    ASSERT_EQ(out.status, 200) << out.raw;
    EXPECT_EQ(out.body, json::object());
    // A token that has ended and a token that was not sent are both 401; only the code tells the
    // client which it was.
    EXPECT_MATRIX_ERROR(get(kV3 + "/joined_rooms", alice), 401, "M_UNKNOWN_TOKEN");
    EXPECT_EQ(get(kV3 + "/joined_rooms", second).status, 200);
    EXPECT_MATRIX_ERROR(get(kV3 + "/joined_rooms", ""), 401, "M_MISSING_TOKEN");
}

TEST_F(Account, DirectRoomsAccountDataReachesSync) {
    // Maps each user to the rooms that count as direct chats with them, the shape that Matrix
    // gives m.direct.
    json direct{{"@manager:orvanta.local", {kDm}}, {"@bob:orvanta.local", {kTeam}}};
    // Taken before the change, so that the next sync, which starts from this token, reports the
    // change alone.
    json first = server->sync(alice);
    Reply r =
        put(kV3 + "/user/" + enc("@alice:orvanta.local") + "/account_data/m.direct", direct, alice);
    ASSERT_EQ(r.status, 200) << r.raw;
    json next = server->sync(alice, first["next_batch"]);
    // Exactly one event: the new content arrives, and account data that did not change is not sent
    // again.
    ASSERT_EQ(next["account_data"]["events"].size(), 1u);
    EXPECT_EQ(next["account_data"]["events"][0]["type"], "m.direct");
    EXPECT_EQ(next["account_data"]["events"][0]["content"], direct);
    EXPECT_EQ(
        get(kV3 + "/user/" + enc("@alice:orvanta.local") + "/account_data/m.direct", alice).body,
        direct);
    // The path names alice but the token is bob's: a valid session may not write another user's
    // account data.
    EXPECT_MATRIX_ERROR(
        put(kV3 + "/user/" + enc("@alice:orvanta.local") + "/account_data/m.direct", direct, bob),
        403, "M_FORBIDDEN");
}

TEST_F(Account, ProfileAvatarIsFoundOrNotFound) {
    Reply own = get(kV3 + "/profile/" + enc("@alice:orvanta.local") + "/avatar_url", alice);
    ASSERT_EQ(own.status, 200) << own.raw;
    EXPECT_EQ(own.body, json({{"avatar_url", "mxc://orvanta.local/avatar-alice"}}));
    // bob has an account but no avatar, and gets the same 404 as the ghost user below.
    EXPECT_MATRIX_ERROR(get(kV3 + "/profile/" + enc("@bob:orvanta.local") + "/avatar_url", alice),
                        404, "M_NOT_FOUND");
    EXPECT_MATRIX_ERROR(get(kV3 + "/profile/" + enc("@ghost:orvanta.local") + "/avatar_url", alice),
                        404, "M_NOT_FOUND");
}

TEST_F(Account, JoinedRoomsListsOnlyJoinedOnes) {
    Reply r = get(kV3 + "/joined_rooms", alice);
    ASSERT_EQ(r.status, 200) << r.raw;
    // Compared as sets, since the order of the joined rooms does not matter.
    std::set<std::string> rooms(r.body["joined_rooms"].begin(), r.body["joined_rooms"].end());
    EXPECT_EQ(rooms, (std::set<std::string>{kDm, kTeam}));
}

//! The rule ids of one kind of a ruleset, in order.
static std::vector<std::string> ruleIds(const json& ruleset, const std::string& kind) {
    // at() throws if the kind is missing, so a ruleset without it fails the test instead of
    // passing for an empty list.
    std::vector<std::string> ids;
    for (const auto& rule : ruleset.at(kind))
        ids.push_back(rule.at("rule_id"));
    return ids;
}

// Gives null if no rule has the id. Indexing that null yields null again, so the caller's
// comparison fails and the test does not crash.
static json ruleOf(const json& ruleset, const std::string& kind, const std::string& id) {
    for (const auto& rule : ruleset.at(kind))
        if (rule.at("rule_id") == id)
            return rule;
    return nullptr;
}

TEST_F(Account, PushRulesAreThePredefinedOnesOfTheCaller) {
    Reply all = get(kV3 + "/pushrules/", bob);
    ASSERT_EQ(all.status, 200) << all.raw;
    const json rules = all.body.at("global");
    // The narrower path returns the same ruleset without the "global" wrapper around it.
    EXPECT_EQ(get(kV3 + "/pushrules/global/", bob).body, rules);
    // The order is part of the check: within a kind Matrix applies the first enabled rule that
    // matches, so a swapped pair could change which events notify.
    EXPECT_EQ(ruleIds(rules, "override"),
              (std::vector<std::string>{".m.rule.master", ".m.rule.suppress_notices",
                                        ".m.rule.invite_for_me", ".m.rule.member_event",
                                        ".m.rule.is_user_mention", ".m.rule.contains_display_name",
                                        ".m.rule.is_room_mention", ".m.rule.roomnotif",
                                        ".m.rule.tombstone", ".m.rule.reaction",
                                        ".m.rule.server_acl", ".m.rule.suppress_edits"}));
    EXPECT_EQ(ruleIds(rules, "content"), std::vector<std::string>{".m.rule.contains_user_name"});
    EXPECT_EQ(ruleIds(rules, "underride"),
              (std::vector<std::string>{".m.rule.call", ".m.rule.encrypted_room_one_to_one",
                                        ".m.rule.room_one_to_one", ".m.rule.message",
                                        ".m.rule.encrypted"}));
    // No predefined rule is of these two kinds, yet both must be present as empty arrays. The loop
    // below leaves them out for that reason.
    EXPECT_EQ(rules.at("room"), json::array());
    EXPECT_EQ(rules.at("sender"), json::array());
    for (const std::string kind : {"override", "content", "underride"})
        for (const auto& rule : rules.at(kind)) {
            EXPECT_EQ(rule.at("default"), true) << rule;
            // Expects false for .m.rule.master and true for the others. The master rule silences
            // every notification once it is enabled, so it has to start switched off.
            EXPECT_EQ(rule.at("enabled"), rule.at("rule_id") != ".m.rule.master") << rule;
        }
    // The rules that name the user name the caller.
    EXPECT_EQ(ruleOf(rules, "content", ".m.rule.contains_user_name")["pattern"], "bob");
    // Index 2 is the third condition, the one that ties the invite to the caller by the full user
    // id; the content rule above uses only the local part, "bob".
    EXPECT_EQ(
        ruleOf(rules, "override", ".m.rule.invite_for_me")["conditions"][2],
        json::parse(R"({"kind":"event_match","key":"state_key","pattern":"@bob:orvanta.local"})"));
    // The raw string holds JSON, where two backslashes stand for one. The key is thus
    // content.m\.mentions.user_ids, and the escaped dot keeps "m.mentions" one field name instead
    // of two path steps.
    EXPECT_EQ(ruleOf(rules, "override", ".m.rule.is_user_mention")["conditions"],
              json::parse(R"([{"kind":"event_property_contains",
                               "key":"content.m\\.mentions.user_ids",
                               "value":"@bob:orvanta.local"}])"));
    EXPECT_EQ(ruleOf(rules, "underride", ".m.rule.message")["actions"],
              json::parse(R"(["notify"])"));
    // An empty action list means that a matching event does not notify. As an override rule it is
    // reached before .m.rule.message, which would notify.
    EXPECT_EQ(ruleOf(rules, "override", ".m.rule.suppress_notices")["actions"], json::array());
    EXPECT_MATRIX_ERROR(get(kV3 + "/pushrules/", ""), 401, "M_MISSING_TOKEN");
}
