/*
 * Keeps uploaded files in Data::media and serves them, their thumbnails and the size limit under
 * two base paths. An upload is stored under "server/id", the same key that the download and
 * thumbnail routes rebuild from their path. Lookups copy the entry out of state.with, and the
 * reply is written from that copy. The client path asks for a token on reads, the older media path
 * does not, and uploading needs one in either case.
 */
#include "MatrixApi.h"

namespace ots {

// Must give the same form as the key in upload. Path throws std::out_of_range for an unknown name,
// so routes that use this need both :server and :id.
static std::string mediaKey(const Path& p) {
    return p["server"] + "/" + p["id"];
}

static void upload(State& state, const httplib::Request& req, httplib::Response& res) {
    std::string uri = state.with([&](Data& d) {
        authenticate(d, req);
        // Checked after authentication and before anything is stored. A body of exactly
        // maxUploadBytes is still accepted.
        if (req.body.size() > d.maxUploadBytes)
            matrixError(413, "M_TOO_LARGE", "Upload request body is too large.");
        std::string id = randomToken(24);
        Media media;
        media.bytes = req.body;
        media.contentType = req.has_header("Content-Type") ? req.get_header_value("Content-Type")
                                                           : "application/octet-stream";
        media.filename = query(req, "filename");
        d.media[d.serverName + "/" + id] = std::move(media);
        return "mxc://" + d.serverName + "/" + id;
    });
    sendJson(res, 200, {{"content_uri", uri}});
}

// Returns a copy, so serve and thumbnail can use the bytes after state.with has ended.
static Media find(const Data& d, const Path& p) {
    // The "*" of the download route takes any number of segments, but just one file name may
    // follow the id: "/s/id/a.png" passes, "/s/id/a/b" is 404.
    if (p.rest.size() > 1)
        matrixError(404, "M_NOT_FOUND", "Not found.");
    auto it = d.media.find(mediaKey(p));
    if (it == d.media.end())
        matrixError(404, "M_NOT_FOUND", "Not found.");
    return it->second;
}

static void serve(httplib::Response& res, const Media& media, const Path& p) {
    // A name in the URL takes precedence over the one given at upload.
    std::string name = p.rest.empty() ? media.filename : p.rest[0];
    sendBytes(res, media.bytes, media.contentType);
    // rfind at position 0 tests for a prefix, so "text/plain; charset=utf-8" also counts as plain
    // text. Other types, such as text/html, are offered as a download.
    bool inlineSafe =
        media.contentType.rfind("image/", 0) == 0 || media.contentType.rfind("text/plain", 0) == 0;
    std::string disposition = inlineSafe ? "inline" : "attachment";
    if (!name.empty())
        disposition += "; filename*=utf-8''" + percentEncode(name);
    res.set_header("Content-Disposition", disposition);
}

// Does no scaling: width, height and method are just validated. The stored thumbnail is sent if
// there is one, else the original image.
static void thumbnail(httplib::Response& res, const Media& media, const httplib::Request& req) {
    // Tested apart from the range, since the fallback 0 below would report a missing value as an
    // invalid one.
    if (!req.has_param("width") || !req.has_param("height"))
        matrixError(400, "M_MISSING_PARAM", "Missing width or height.");
    if (intParam(req, "width", 0) < 1 || intParam(req, "height", 0) < 1)
        matrixError(400, "M_INVALID_PARAM", "Invalid width or height.");
    std::string method = query(req, "method", "scale");
    if (method != "scale" && method != "crop")
        matrixError(400, "M_INVALID_PARAM", "Unknown thumbnail method.");
    if (media.thumbnail) {
        sendBytes(res, *media.thumbnail, "image/png");
        return;
    }
    if (media.contentType.rfind("image/", 0) != 0)
        matrixError(404, "M_NOT_FOUND", "No thumbnail for this media.");
    sendBytes(res, media.bytes, media.contentType);
}

//! A homeserver from before the authenticated media paths knows no such route.
static void unrecognized(Router& r, const std::string& base) {
    auto refuse = [](const auto&, auto&, const Path&) {
        matrixError(400, "M_UNRECOGNIZED", "Unrecognized request");
    };
    // Registered so that these paths answer 400 instead of ending as noPath in the router.
    for (const std::string route : {"/download/*", "/thumbnail/*", "/config"})
        r.add("GET", base + route, refuse);
}

void installMediaApi(Router& r, State& state, bool legacy) {
    for (const std::string base : {"/_matrix/client/v1/media", "/_matrix/media/v3"}) {
        bool authenticated = base.find("client") != std::string::npos;
        // Legacy mode affects the client path alone; the older media path keeps working.
        if (authenticated && legacy) {
            unrecognized(r, base);
            continue;
        }
        // Handlers copy this lambda, because it and authenticated end with the loop pass.
        auto fetch = [&state, authenticated](const httplib::Request& req, const Path& p) {
            return state.with([&](Data& d) {
                if (authenticated)
                    authenticate(d, req);
                return find(d, p);
            });
        };
        r.add("GET", base + "/download/:server/:id/*",
              [fetch](const auto& req, auto& res, const Path& p) { serve(res, fetch(req, p), p); });
        r.add("GET", base + "/thumbnail/:server/:id",
              [fetch](const auto& req, auto& res, const Path& p) {
                  thumbnail(res, fetch(req, p), req);
              });
        r.add("GET", base + "/config",
              [&state, authenticated](const auto& req, auto& res, const Path&) {
                  size_t limit = state.with([&](Data& d) {
                      if (authenticated)
                          authenticate(d, req);
                      return d.maxUploadBytes;
                  });
                  sendJson(res, 200, {{"m.upload.size", limit}});
              });
    }
    // Outside the loop, so it is registered once and is there in legacy mode too.
    r.add("POST", "/_matrix/media/v3/upload",
          [&state](const auto& req, auto& res, const Path&) { upload(state, req, res); });
}

} // namespace ots
