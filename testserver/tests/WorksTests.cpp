/*
 * Fetches bibliographic records by DOI over plain GET requests without a token, and checks the
 * JSON fields and the 404 replies.
 */
#include "Helpers.h"

//! The bibliographic works endpoint the paper card reads.
class Works : public Deployment {};

TEST_F(Works, AWorkByItsDOI) {
    Reply work = server->raw("GET", "/works/10.5555/orvanta.2024.001", "", "");
    ASSERT_EQ(work.status, 200) << work.raw;
    EXPECT_EQ(work.body["status"], "ok");
    EXPECT_EQ(work.body["message"]["title"][0], "多智能体协作中的人类审批机制");
    EXPECT_EQ(work.body["message"]["author"].size(), 2u);
    EXPECT_EQ(work.body["message"]["published"]["date-parts"][0][0], 2024);
    EXPECT_NE(work.body["message"]["abstract"].get<std::string>().find("<jats:italic>"),
              std::string::npos);
}

TEST_F(Works, TheDOIMayComePercentEncoded) {
    Reply work = server->raw("GET", "/works/10.5555%2Forvanta.2023.042", "", "");
    ASSERT_EQ(work.status, 200) << work.raw;
    EXPECT_EQ(work.body["message"]["container-title"][0], "Journal of Agent Systems");
}

// Covers both a well-formed DOI with no record and an empty one after the trailing slash.
TEST_F(Works, AnUnknownDOIIsNotFound) {
    EXPECT_EQ(server->raw("GET", "/works/10.5555/none", "", "").status, 404);
    EXPECT_EQ(server->raw("GET", "/works/", "", "").status, 404);
}
