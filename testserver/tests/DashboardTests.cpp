/*
 * Checks the dashboard's HTTP routes: signing in and out, a team's shared files, avatars and the
 * squad catalogue. Sign-in trades a Matrix user id and password for a session cookie, which the
 * file and avatar requests then carry in place of a bearer token. File paths are relative to the
 * team's shared root, and a key returned by a listing or an upload can be passed straight back to
 * download that file.
 */
#include "Helpers.h"

class Dashboard : public Deployment {
protected:
    // Ends in a slash because the route requires it; callers append their query directly.
    static constexpr const char* kFiles = "/dashboard/api/orvanta/collaboration-files/";

    //! Signs Alice in to the dashboard; returns the "name=value" cookie.
    std::string signIn(json* reply = nullptr, std::string* setCookie = nullptr) {
        Reply r = post("/dashboard/api/auth/login/",
                       {{"username", "@alice:orvanta.local"}, {"password", "alice-secret"}}, "");
        // Expects rather than asserts, because the ASSERT macros return without a value and can't
        // be used in a function that returns a string.
        EXPECT_EQ(r.status, 200) << r.raw;
        std::string header = r.header("Set-Cookie");
        if (reply)
            *reply = r.body;
        if (setCookie)
            *setCookie = header;
        // Keeps what precedes the first semicolon, as a browser would send it back:
        // "ov_dash_sess=abc; Path=/" becomes "ov_dash_sess=abc". Without a semicolon find() gives
        // npos and the whole header is kept.
        return header.substr(0, header.find(';'));
    }
    Reply dash(const std::string& method, const std::string& path, const std::string& cookie,
               const std::string& body = {}, const std::string& type = "application/json") {
        httplib::Headers headers;
        // An empty cookie means no Cookie header at all, which is how the tests act as a
        // signed-out visitor.
        if (!cookie.empty())
            headers.emplace("Cookie", cookie);
        return server->raw(method, path, body, type, headers);
    }
    // Reduces a listing to a set, so order doesn't matter. Folders get a suffix, which makes a
    // file and a folder of like name differ and lets one comparison check both key and kind.
    static std::set<std::string> keys(const json& listing) {
        std::set<std::string> out;
        for (const auto& item : listing["objects"])
            out.insert(item["key"].get<std::string>() + (item["isPrefix"] ? " (folder)" : ""));
        return out;
    }
};

TEST_F(Dashboard, SignInSetsTheSessionCookieAndHandsOutAFreshMatrixToken) {
    json reply;
    std::string setCookie;
    std::string cookie = signIn(&reply, &setCookie);
    EXPECT_TRUE(cookie.starts_with("ov_dash_sess=")) << setCookie;
    // The prefix check alone would accept a cookie with an empty value.
    EXPECT_GT(cookie.size(), std::string("ov_dash_sess=").size());
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_EQ(setCookie.find("Secure"), std::string::npos) << "plain http gets no Secure cookie";
    EXPECT_EQ(reply["success"], true);
    EXPECT_EQ(reply["mode"], "matrix");
    EXPECT_EQ(reply["matrix"]["userId"], "@alice:orvanta.local");
    EXPECT_EQ(reply["user"]["username"], "alice");
    std::string token = reply["matrix"]["accessToken"];
    // Sign-in makes a new Matrix session instead of handing out Alice's existing token, yet the
    // whoami call shows that the new one names the same user.
    EXPECT_NE(token, alice);
    EXPECT_EQ(get(kV3 + "/account/whoami", token).body["user_id"], "@alice:orvanta.local");

    Reply wrong = post("/dashboard/api/auth/login/",
                       {{"username", "@alice:orvanta.local"}, {"password", "nope"}}, "");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_TRUE(wrong.body["error"].is_string());
    EXPECT_EQ(wrong.header("Set-Cookie"), "");
    // A username of the wrong type is a malformed request, so it gives 400 and not the 401 of a
    // wrong password.
    EXPECT_EQ(post("/dashboard/api/auth/login/", {{"username", 3}}, "").status, 400);
}

TEST_F(Dashboard, RoutesNeedTheCookieAndTheirTrailingSlash) {
    std::string cookie = signIn();
    std::string top = std::string(kFiles) + "?prefix=&team=dev";
    EXPECT_EQ(dash("GET", top, "").status, 401);
    EXPECT_EQ(dash("GET", top, "ov_dash_sess=forged").status, 401);
    EXPECT_EQ(dash("GET", top, cookie).status, 200);
    // The cookie is valid here, so the 404 comes from the missing slash alone.
    EXPECT_EQ(
        dash("GET", "/dashboard/api/orvanta/collaboration-files?prefix=&team=dev", cookie).status,
        404);
    EXPECT_EQ(dash("POST", "/dashboard/api/auth/logout/", cookie, "{}").status, 200);
    // The client still sends the old cookie, so the refusal shows that sign-out ends the session
    // on the server.
    EXPECT_EQ(dash("GET", top, cookie).status, 401) << "signed out";
}

TEST_F(Dashboard, ListingShowsOneFolderLevelBelowTheTeamRoot) {
    std::string cookie = signIn();
    json top = dash("GET", std::string(kFiles) + "?prefix=&team=dev", cookie).body;
    EXPECT_EQ(top["root"], "teams/研发团队/shared/");
    // Deeper files collapse into their first folder: a/b.txt appears only as "a/" here and under
    // its own key once the prefix is "a".
    EXPECT_EQ(keys(top), (std::set<std::string>{"a/ (folder)", "b.txt", "聊天附件/ (folder)"}));
    json a = dash("GET", std::string(kFiles) + "?prefix=a&team=dev", cookie).body;
    // Keys stay relative to the team root, not to the listed folder, so they keep the "a/" and can
    // be used for a download unchanged.
    EXPECT_EQ(keys(a), (std::set<std::string>{"a/.keep", "a/b.txt", "a/c/ (folder)"}));
    for (const auto& item : a["objects"]) {
        if (item["key"] == "a/.keep") {
            EXPECT_EQ(item["size"], 0);
        }
    }
    // A team that exists but isn't open to Alice gives 403, an unknown one 404.
    EXPECT_EQ(dash("GET", std::string(kFiles) + "?prefix=&team=ops", cookie).status, 403);
    EXPECT_EQ(dash("GET", std::string(kFiles) + "?prefix=&team=none", cookie).status, 404);
    EXPECT_EQ(dash("GET", std::string(kFiles) + "?key=" + enc("a/b.txt") + "&team=dev", cookie).raw,
              "乙");
    EXPECT_EQ(
        dash("GET", std::string(kFiles) + "?key=" + enc("a/zz.txt") + "&team=dev", cookie).status,
        404);
}

TEST_F(Dashboard, MultipartUploadStoresUnderTheReturnedKey) {
    std::string cookie = signIn();
    // Builds the multipart body by hand. Each header line ends in CRLF, a blank line separates
    // headers from content, and the closing boundary carries two extra dashes; a parser depends on
    // all three. The name goes in unescaped, so it must not contain a quote.
    auto upload = [&](const std::string& prefix, const std::string& name) {
        std::string boundary = "B0UNDARY-1234";
        std::string body =
            "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
            name + "\"\r\nContent-Type: text/plain\r\n\r\n上传内容\r\n--" + boundary + "--\r\n";
        return dash("POST", std::string(kFiles) + "?prefix=" + enc(prefix) + "&team=dev", cookie,
                    body, "multipart/form-data; boundary=" + boundary);
    };
    Reply first = upload("聊天附件/", "说明.txt");
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_EQ(first.body["key"], "聊天附件/说明.txt");
    // Clients get a flat object of strings, so a number or nested value added to the reply fails
    // here, with its key named.
    for (const auto& [key, value] : first.body.items())
        EXPECT_TRUE(value.is_string()) << key;
    Reply second = upload("聊天附件/", "说明.txt");
    ASSERT_EQ(second.status, 200);
    // The same name is uploaded twice, so the server has to choose another key. Callers must use
    // the returned key, as the download below does, and not build it from prefix and name.
    EXPECT_NE(second.body["key"], first.body["key"]) << "an existing file is never replaced";
    EXPECT_EQ(
        dash("GET", std::string(kFiles) + "?key=" + enc(second.body["key"]) + "&team=dev", cookie)
            .raw,
        "上传内容");
    // Three refusals: a prefix without its final slash, a name that means the parent folder, and a
    // body that isn't multipart.
    EXPECT_EQ(upload("聊天附件", "x.txt").status, 400);
    EXPECT_EQ(upload("聊天附件/", "..").status, 400);
    EXPECT_EQ(dash("POST", std::string(kFiles) + "?prefix=a/&team=dev", cookie, "{}").status, 400);
}

TEST_F(Dashboard, AvatarsAndTheSquadCatalogue) {
    std::string cookie = signIn();
    Reply avatar = dash("GET", "/dashboard/api/orvanta/avatars/agent/manager/", cookie);
    EXPECT_EQ(avatar.status, 200);
    EXPECT_EQ(avatar.header("Content-Type"), "image/png");
    // The kind is part of the lookup: "manager" has a picture as an agent but none as a human.
    EXPECT_EQ(dash("GET", "/dashboard/api/orvanta/avatars/human/manager/", cookie).status, 404);
    EXPECT_EQ(dash("GET", "/dashboard/api/orvanta/avatars/agent/manager/", "").status, 401);
    // Sent without a cookie or token, so the catalogue has to be readable by a signed-out client.
    Reply index = server->raw("GET", "/skills/squads.json", "", "");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.body["squads"][0], "dev-squad");
}
