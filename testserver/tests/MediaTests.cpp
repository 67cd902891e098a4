/*
 * Checks uploads, downloads and thumbnails over raw HTTP, comparing the client v1 media paths with
 * the older media v3 ones. The first fixture runs the server with the default arguments, the
 * second with --legacy-media, where the v1 paths turn unrecognized and the v3 paths still serve.
 */
#include "Helpers.h"

class Media : public Deployment {};

TEST_F(Media, UploadThenDownloadOnBothPaths) {
    // Multi-byte text, so that any re-encoding on the way shows up in the byte comparisons below.
    std::string bytes = "第一季度报告";
    httplib::Headers auth{{"Authorization", "Bearer " + alice}};
    Reply up = server->raw("POST", "/_matrix/media/v3/upload?filename=" + enc("报告.txt"), bytes,
                           "text/plain", auth);
    ASSERT_EQ(up.status, 200) << up.raw;
    std::string uri = up.body["content_uri"];
    ASSERT_TRUE(uri.starts_with("mxc://orvanta.local/"));
    std::string id = uri.substr(std::string("mxc://orvanta.local/").size());

    Reply v1 =
        server->raw("GET", "/_matrix/client/v1/media/download/orvanta.local/" + id, "", "", auth);
    EXPECT_EQ(v1.status, 200);
    EXPECT_EQ(v1.raw, bytes);
    EXPECT_EQ(v1.header("Content-Type"), "text/plain");
    // No Authorization header goes out here, yet the content comes back; the same bare request on
    // the v1 path gets the 401 below.
    Reply v3 = server->raw("GET", "/_matrix/media/v3/download/orvanta.local/" + id, "", "");
    EXPECT_EQ(v3.raw, bytes);
    EXPECT_MATRIX_ERROR(
        server->raw("GET", "/_matrix/client/v1/media/download/orvanta.local/" + id, "", ""), 401,
        "M_MISSING_TOKEN");
    EXPECT_MATRIX_ERROR(
        server->raw("GET", "/_matrix/media/v3/download/orvanta.local/nothing", "", ""), 404,
        "M_NOT_FOUND");
}

TEST_F(Media, ThumbnailsOfImagesNeedASize) {
    httplib::Headers auth{{"Authorization", "Bearer " + alice}};
    const std::string base = "/_matrix/client/v1/media/thumbnail/orvanta.local/";
    Reply thumb =
        server->raw("GET", base + "avatar-alice?height=320&method=scale&width=400", "", "", auth);
    EXPECT_EQ(thumb.status, 200);
    EXPECT_EQ(thumb.header("Content-Type"), "image/png");
    // A PNG file starts with the byte 0x89 followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(thumb.raw.substr(1, 3), "PNG");
    EXPECT_MATRIX_ERROR(server->raw("GET", base + "avatar-alice?width=400", "", "", auth), 400,
                        "M_MISSING_PARAM");
    // All parameters are present this time, so the 404 is about the media itself and not about the
    // request's form.
    EXPECT_MATRIX_ERROR(
        server->raw("GET", base + "notes?height=320&method=scale&width=400", "", "", auth), 404,
        "M_NOT_FOUND");
}

TEST_F(Media, OversizedUploadIsRefused) {
    httplib::Headers auth{{"Authorization", "Bearer " + alice}};
    // One byte more than 1 MiB: 1024 * 1024 + 1 = 1,048,577 bytes.
    Reply r = server->raw("POST", "/_matrix/media/v3/upload?filename=big.bin",
                          std::string(1024 * 1024 + 1, 'x'), "application/octet-stream", auth);
    EXPECT_MATRIX_ERROR(r, 413, "M_TOO_LARGE");
}

class LegacyMedia : public Deployment {
    std::vector<std::string> extraArgs() const override { return {"--legacy-media"}; }
};

TEST_F(LegacyMedia, AuthenticatedPathsAreUnknownAndTheOlderOnesServe) {
    httplib::Headers auth{{"Authorization", "Bearer " + alice}};
    for (const std::string path :
         {"/download/orvanta.local/notes",
          "/thumbnail/orvanta.local/avatar-alice?height=320&width=400", "/config"}) {
        SCOPED_TRACE(path);
        // The token is sent here too, so the 400 cannot stem from a missing one.
        EXPECT_MATRIX_ERROR(server->raw("GET", "/_matrix/client/v1/media" + path, "", "", auth),
                            400, "M_UNRECOGNIZED");
        EXPECT_EQ(server->raw("GET", "/_matrix/media/v3" + path, "", "", auth).status, 200);
    }
}
