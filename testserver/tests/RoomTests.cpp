/*
 * Exercises rooms through the client API: sending, paging, filtering, state, redaction, invites,
 * read markers, search, typing and membership, along with the refusals that go with them. Tests
 * act as Alice or Bob on the fixture's rooms and read the outcome back through messages, sync or a
 * single event. Where a test looks for a change, it takes a sync token first and reads from there.
 * The fixture adds a room path builder and a helper that reduces a chunk to its event ids, in
 * order.
 */
#include "Helpers.h"

class Rooms : public Deployment {
protected:
    std::string room(const std::string& id) const { return kV3 + "/rooms/" + enc(id); }
    static std::vector<std::string> eventIds(const json& events) {
        std::vector<std::string> ids;
        for (const auto& e : events)
            ids.push_back(e["event_id"]);
        return ids;
    }
};

TEST_F(Rooms, SendIsIdempotentPerTokenAndTransaction) {
    // The same token and transaction id twice must yield one event, so the second call returns the
    // first id.
    std::string first = send(kTeam, "一次", alice, "same-txn");
    std::string again = send(kTeam, "一次", alice, "same-txn");
    EXPECT_EQ(first, again);
    // A second login gives Alice another token, and under it the same transaction id is a new
    // send.
    std::string otherDevice = server->login("alice", "alice-secret");
    EXPECT_NE(send(kTeam, "一次", otherDevice, "same-txn"), first);
    Reply page = get(room(kTeam) + "/messages?dir=b&limit=5", alice);
    // Newest first: the two equal texts come from Alice's two logins, and the repeated send added
    // none. Events other than messages are left out by bodies, so a page of up to 5 may show only
    // 4 texts.
    EXPECT_EQ(bodies(page.body["chunk"]),
              (std::vector<std::string>{"一次", "一次", "收到，安排开发工程师跟进登录页面",
                                        "登录页面的设计稿已经上传"}));
}

TEST_F(Rooms, BackwardPagingEndsAtTheStartOfHistory) {
    std::vector<std::string> seen;
    std::string from;
    int pages = 0;
    while (true) {
        // The first round leaves out from and so starts at the newest event; later rounds pass the
        // previous page's end token.
        Reply page =
            get(room(kDm) + "/messages?dir=b&limit=4" + (from.empty() ? "" : "&from=" + enc(from)),
                alice);
        ASSERT_EQ(page.status, 200) << page.raw;
        ++pages;
        for (const auto& e : page.body["chunk"]) {
            EXPECT_EQ(e["room_id"], kDm);
            seen.push_back(e["type"]);
        }
        // A page without an end token is the last one, which is the loop's only regular way out.
        if (!page.body.contains("end"))
            break;
        from = page.body["end"];
        // Guards against a server that hands out end tokens forever: a page that still has one
        // must be at most the ninth.
        ASSERT_LT(pages, 10);
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "m.room.create") << "the last page reaches the room's first event";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "m.room.message"), 3);
}

TEST_F(Rooms, EmptyFromPagesAsIfNoneWereGiven) {
    // Nothing is sent first: the room's scripted agent would answer in between the reads.
    for (const std::string dir : {"b", "f"}) {
        SCOPED_TRACE(dir);
        const std::string path = room(kDm) + "/messages?limit=3&dir=" + dir;
        Reply empty = get(path + "&from=", alice), absent = get(path, alice);
        ASSERT_EQ(empty.status, 200) << empty.raw;
        EXPECT_EQ(eventIds(empty.body["chunk"]), eventIds(absent.body["chunk"]));
        EXPECT_EQ(empty.body["start"], absent.body["start"]);
        EXPECT_EQ(empty.body["end"], absent.body["end"]);
    }
    // Comparing the two reads would not notice if both began at the wrong end, so this pins the
    // start: backwards with a limit of 1 gives the newest event.
    Reply newest = get(room(kDm) + "/messages?dir=b&limit=1&from=", alice);
    EXPECT_EQ(eventIds(newest.body["chunk"]), std::vector<std::string>{"$dm3"});
}

TEST_F(Rooms, MessagesFilterKeepsOnlyTheAskedTypes) {
    put(room(kTeam) + "/send/com.orvanta.group_control/orvanta_group_1",
        {{"msgtype", "m.text"}, {"action", "steer"}}, alice);
    // Sent after the control event, so the filter has to skip a newer message to reach the one
    // asked for.
    send(kTeam, "普通消息", alice, "plain");
    Reply page = get(room(kTeam) + "/messages?dir=b&limit=50&filter=" +
                         enc(R"({"types":["com.orvanta.group_control"]})"),
                     alice);
    ASSERT_EQ(page.status, 200) << page.raw;
    ASSERT_EQ(page.body["chunk"].size(), 1u);
    EXPECT_EQ(page.body["chunk"][0]["content"]["action"], "steer");
    // One match under a limit of 50 means the history is exhausted, so no token for a further page
    // may be offered.
    EXPECT_FALSE(page.body.contains("end"));
}

TEST_F(Rooms, SingleEventsStateAndMembershipChecks) {
    Reply event = get(room(kDm) + "/event/" + enc("$dm2"), alice);
    ASSERT_EQ(event.status, 200) << event.raw;
    EXPECT_EQ(event.body["room_id"], kDm);
    EXPECT_EQ(event.body["sender"], "@manager:orvanta.local");
    EXPECT_MATRIX_ERROR(get(room(kDm) + "/event/" + enc("$missing"), alice), 404, "M_NOT_FOUND");

    Reply state = get(room(kTeam) + "/state", alice);
    ASSERT_EQ(state.status, 200) << state.raw;
    ASSERT_TRUE(state.body.is_array());
    bool sawTopic = false;
    // The state comes as a list whose order is not relied on, so the topic is searched for.
    // Comparing type first keeps the topic lookup to the events that should have one.
    for (const auto& e : state.body)
        sawTopic |= e["type"] == "m.room.topic" && e["content"]["topic"] == "日常协作";
    EXPECT_TRUE(sawTopic);
    // Reading one state entry returns its content alone, without the surrounding event.
    EXPECT_EQ(get(room(kTeam) + "/state/m.room.name/", alice).body, json({{"name", "研发团队"}}));
    // Read as Bob because Alice has no access to this room, as the 403 replies below show.
    Reply encryption = get(room(kPrivate) + "/state/m.room.encryption/", bob);
    EXPECT_EQ(encryption.body["algorithm"], "m.megolm.v1.aes-sha2");

    EXPECT_MATRIX_ERROR(get(room(kPrivate) + "/messages?dir=b", alice), 403, "M_FORBIDDEN");
    EXPECT_MATRIX_ERROR(get(room(kPrivate) + "/state", alice), 403, "M_FORBIDDEN");
    EXPECT_MATRIX_ERROR(put(room(kPrivate) + "/send/m.room.message/x", {{"body", "嗨"}}, alice),
                        403, "M_FORBIDDEN");
    // A room that does not exist gives 404, unlike the existing but closed room above with its
    // 403.
    EXPECT_MATRIX_ERROR(get(room("!nowhere:orvanta.local") + "/state", alice), 404, "M_NOT_FOUND");
}

TEST_F(Rooms, RedactionStripsContentAndNamesItsCause) {
    std::string id = send(kTeam, "发错了", alice, "oops");
    Reply r = put(room(kTeam) + "/redact/" + enc(id) + "/undo-1", json::object(), alice);
    ASSERT_EQ(r.status, 200) << r.raw;
    // Repeating the redaction with the same transaction id must return the first redaction's event
    // id, not create another.
    EXPECT_EQ(put(room(kTeam) + "/redact/" + enc(id) + "/undo-1", json::object(), alice).body,
              r.body);
    // The redacted event can still be fetched by id; its content is emptied, and the redaction is
    // attached under unsigned.
    Reply event = get(room(kTeam) + "/event/" + enc(id), alice);
    EXPECT_EQ(event.body["content"], json::object());
    EXPECT_EQ(event.body["unsigned"]["redacted_because"]["event_id"], r.body["event_id"]);
    EXPECT_EQ(event.body["unsigned"]["redacted_because"]["redacts"], id);
    // The worker is a joined member of the team room, so this 403 concerns the right to redact and
    // not access to the room.
    std::string worker = server->login("worker", "worker-secret");
    EXPECT_MATRIX_ERROR(
        put(room(kTeam) + "/redact/" + enc("$team1") + "/undo-2", json::object(), worker), 403,
        "M_FORBIDDEN");
}

TEST_F(Rooms, DirectRoomInvitesWithTrustedPowerLevels) {
    Reply r = post(kV3 + "/createRoom",
                   {{"is_direct", true},
                    {"preset", "trusted_private_chat"},
                    {"invite", {"@bob:orvanta.local"}}},
                   alice);
    ASSERT_EQ(r.status, 200) << r.raw;
    std::string id = r.body["room_id"];
    EXPECT_TRUE(id.starts_with("!"));
    // Bob has not joined yet, so the room shows up in the invite section of his sync, with its
    // events under invite_state instead of a timeline.
    json invite = roomOf(server->sync(bob), "invite", id)["invite_state"]["events"];
    bool direct = false;
    // The direct flag travels in a member event, which is how the invited side learns that the
    // room is a direct chat.
    for (const auto& e : invite)
        direct |= e["type"] == "m.room.member" && e["content"].value("is_direct", false);
    EXPECT_TRUE(direct);
    Reply join = post(kV3 + "/join/" + enc(id), json::object(), bob);
    ASSERT_EQ(join.status, 200) << join.raw;
    EXPECT_EQ(join.body["room_id"], id);
    // The trusted_private_chat preset gives invited users the creator's power level, 100. Bob
    // reads it with his own token, hence the join beforehand.
    EXPECT_EQ(
        get(room(id) + "/state/m.room.power_levels/", bob).body["users"]["@bob:orvanta.local"],
        100);
    // Alice holds no invite to this room, so joining by id is refused.
    EXPECT_MATRIX_ERROR(post(kV3 + "/join/" + enc(kPrivate), json::object(), alice), 403,
                        "M_FORBIDDEN");
    // Joining also takes an alias, and the reply names the room id it resolves to.
    EXPECT_EQ(
        post(kV3 + "/join/" + enc("#team:orvanta.local"), json::object(), bob).body["room_id"],
        kTeam);
}

TEST_F(Rooms, ReadMarkersMoveTheReceiptAndClearUnreadCounts) {
    // Taken before the markers move, so the sync below reports the changes they cause.
    std::string since = server->sync(alice)["next_batch"];
    Reply r =
        post(room(kDm) + "/read_markers", {{"m.fully_read", "$dm3"}, {"m.read", "$dm3"}}, alice);
    ASSERT_EQ(r.status, 200) << r.raw;
    json dm = roomOf(server->sync(alice, since), "join", kDm);
    // Looks at the first account data entry only, so the fully read marker has to lead the list of
    // changes since the token.
    EXPECT_EQ(dm["account_data"]["events"][0]["content"]["event_id"], "$dm3");
    EXPECT_TRUE(
        dm["ephemeral"]["events"][0]["content"]["$dm3"]["m.read"].contains("@alice:orvanta.local"));
    EXPECT_EQ(dm["unread_notifications"]["notification_count"], 0);

    // A receipt may name a thread in its body; the request must be accepted with it.
    Reply threaded =
        post(room(kDm) + "/receipt/m.read/" + enc("$dm2"), {{"thread_id", "main"}}, alice);
    EXPECT_EQ(threaded.status, 200) << threaded.raw;
    EXPECT_MATRIX_ERROR(post(room(kDm) + "/receipt/m.seen/" + enc("$dm2"), json::object(), alice),
                        400, "M_INVALID_PARAM");
    // Three refusals with three meanings: an unknown receipt type is a bad parameter, a number in
    // place of an event id is bad JSON, and a well-formed id of no known event is not found.
    EXPECT_MATRIX_ERROR(post(room(kDm) + "/read_markers", {{"m.read", 5}}, alice), 400,
                        "M_BAD_JSON");
    EXPECT_MATRIX_ERROR(post(room(kDm) + "/read_markers", {{"m.read", "$gone"}}, alice), 404,
                        "M_NOT_FOUND");
}

TEST_F(Rooms, SearchPagesThroughRoomEvents) {
    // Numbered texts make the order visible: with the most recent first, the pages hold 4, 3, 2
    // and then 1, 0.
    for (int i = 0; i < 5; ++i)
        send(kTeam, "登录问题 " + std::to_string(i), bob, "search-" + std::to_string(i));
    json body{
        {"search_categories",
         {{"room_events",
           {{"search_term", "登录问题"},
            {"order_by", "recent"},
            {"filter", {{"rooms", {kTeam}}, {"types", {"m.room.message"}}, {"limit", 3}}}}}}}};
    Reply first = post(kV3 + "/search", body, alice);
    ASSERT_EQ(first.status, 200) << first.raw;
    json events = first.body["search_categories"]["room_events"];
    // The count covers all matches, not just the 3 on this page.
    EXPECT_EQ(events["count"], 5);
    ASSERT_EQ(events["results"].size(), 3u);
    EXPECT_EQ(events["results"][0]["result"]["content"]["body"], "登录问题 4");
    EXPECT_EQ(events["results"][0]["result"]["room_id"], kTeam);
    // The token goes into the query while the body stays the same, so the second page continues
    // the same search: 5 matches less the first 3 leave 2.
    Reply second = post(kV3 + "/search?next_batch=" + enc(events["next_batch"]), body, alice);
    json rest = second.body["search_categories"]["room_events"];
    ASSERT_EQ(rest["results"].size(), 2u);
    EXPECT_EQ(rest["results"][1]["result"]["content"]["body"], "登录问题 0");
    EXPECT_FALSE(rest.contains("next_batch"));
    EXPECT_MATRIX_ERROR(post(kV3 + "/search", {{"search_categories", 1}}, alice), 400,
                        "M_BAD_JSON");
}

TEST_F(Rooms, RefusesWhatAHomeserverRefuses) {
    // A null body stands for a request without one, as in the fixture's get, and an empty token
    // for a caller who is not signed in. The typing rows differ in one point each: another user's
    // id, a room closed to Alice, and a value that is not a boolean.
    struct Case {
        std::string method, path;
        json body;
        std::string token;
        int status;
        std::string code;
    };
    const std::string alicePath = enc("@alice:orvanta.local");
    const std::vector<Case> cases = {
        {"PUT", room(kTeam) + "/send/m.room.message/empty", json::object(), alice, 400,
         "M_BAD_JSON"},
        {"PUT",
         room(kTeam) + "/send/m.room.message/number",
         {{"msgtype", "m.text"}, {"body", 5}},
         alice,
         400,
         "M_BAD_JSON"},
        {"PUT",
         room(kTeam) + "/typing/" + enc("@bob:orvanta.local"),
         {{"typing", true}},
         alice,
         403,
         "M_FORBIDDEN"},
        {"PUT",
         room(kPrivate) + "/typing/" + alicePath,
         {{"typing", true}},
         alice,
         403,
         "M_FORBIDDEN"},
        {"PUT",
         room(kTeam) + "/typing/" + alicePath,
         {{"typing", "yes"}},
         alice,
         400,
         "M_BAD_JSON"},
        {"GET", room(kPrivate) + "/members", nullptr, alice, 403, "M_FORBIDDEN"},
        {"GET", kV3 + "/capabilities", nullptr, "", 401, "M_MISSING_TOKEN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path + " " + c.body.dump());
        EXPECT_MATRIX_ERROR(server->request(c.method, c.path, c.body, c.token), c.status, c.code);
    }
    // Nothing refused was stored.
    for (const auto& body :
         bodies(get(room(kTeam) + "/messages?dir=b&limit=3", alice).body["chunk"]))
        EXPECT_NE(body, "") << "a refused message was stored";
}

TEST_F(Rooms, AnswersTheReadsALazyLoadingClientMakes) {
    // Alice reports her own typing, which is allowed; naming another user in the path is refused
    // with 403.
    Reply typing = put(room(kTeam) + "/typing/" + enc("@alice:orvanta.local"),
                       {{"typing", true}, {"timeout", 30000}}, alice);
    EXPECT_EQ(typing.status, 200) << typing.raw;
    EXPECT_EQ(typing.body, json::object());

    Reply capabilities = get(kV3 + "/capabilities", alice);
    ASSERT_EQ(capabilities.status, 200) << capabilities.raw;
    EXPECT_EQ(capabilities.body["capabilities"]["m.room_versions"]["default"], "10");
    EXPECT_EQ(capabilities.body["capabilities"]["m.change_password"]["enabled"], false);

    Reply all = get(room(kTeam) + "/members", alice);
    ASSERT_EQ(all.status, 200) << all.raw;
    // A set, so the order in which members are listed does not matter.
    std::set<std::string> joined;
    for (const auto& e : all.body["chunk"]) {
        EXPECT_EQ(e["type"], "m.room.member");
        // The unfiltered list may carry other memberships too, so only joined ones are gathered.
        // The state key names the member the event is about.
        if (e["content"]["membership"] == "join")
            joined.insert(e["state_key"]);
    }
    EXPECT_EQ(joined, (std::set<std::string>{"@alice:orvanta.local", "@bob:orvanta.local",
                                             "@leader:orvanta.local", "@worker:orvanta.local"}));
    // Bob leaves: a filter for leaves finds him alone, and a read at the earlier token does not.
    std::string before = server->sync(alice)["next_batch"];
    // Has to follow the sync above: its token must predate the leave, so that reading with at=
    // shows the room while Bob was still in it.
    ASSERT_EQ(post(room(kTeam) + "/leave", json::object(), bob).status, 200);
    Reply left = get(room(kTeam) + "/members?membership=leave", alice);
    ASSERT_EQ(left.body["chunk"].size(), 1u) << left.raw;
    EXPECT_EQ(left.body["chunk"][0]["state_key"], "@bob:orvanta.local");
    // Excluding joined members leaves Bob's entry alone, so this must agree with the filter for
    // leaves.
    EXPECT_EQ(get(room(kTeam) + "/members?not_membership=join", alice).body["chunk"].size(), 1u);
    EXPECT_EQ(get(room(kTeam) + "/members?membership=leave&at=" + enc(before), alice)
                  .body["chunk"]
                  .size(),
              0u);
}
