#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <stop_token>

class AppStore;

//! The small pictures of the app: fetching a Matrix image's server thumbnail through the
//! store's byte cache, and decoding bytes into an upright image of bounded size off the main
//! thread. Decoded images are never cached; only fetched bytes are.
class ImageThumbnail {
public:
    //! The longer side of every message thumbnail.
    static constexpr int kMaxPixels = 400;

    //! The thumbnail bytes of "mxc://server/id", from the cache or the server. Throws
    //! `APIError::invalidAddress` without a session and the transport's cancellation error when
    //! `stop` was requested or the session changed while it waited; the bytes are then neither
    //! cached nor returned. Main thread.
    static QCoro::Task<QByteArray> matrixData(AppStore& store, QString uri,
                                              std::stop_token stop = {});
    //! The first image of `bytes` with its orientation applied, its longer side at most
    //! `maxPixels`; none when Qt reads no image from them. Runs on the thread pool.
    static QCoro::Task<std::optional<QImage>> decode(QByteArray bytes, int maxPixels);
    //! The decoding itself, on the calling thread.
    static std::optional<QImage> decodeNow(const QByteArray& bytes, int maxPixels);
};
