/*
 * Gives the squad catalog loader its HTTP transport: `loadSquadCatalog` passes
 * `SquadCatalog::load` a callback that sends a GET through one shared client, with the catalog's
 * budget as each request's time limits.
 */
#include "Network/SquadCatalogFetch.h"

#include "Network/APIClient.h"
#include "JSON/APIError.h"

#include <memory>

namespace {

constexpr qint64 fileLimit = 32768;

// The client is taken by value so that the coroutine itself keeps it alive while suspended, even
// if the callback is gone by then.
QCoro::Task<QByteArray> fetchOverHTTP(std::shared_ptr<APIClient> client, QUrl url,
                                      std::stop_token stop) {
    QNetworkRequest request(url);
    APIClient::storeNothing(request);
    TransferOptions options;
    const double seconds = std::chrono::duration<double>(SquadCatalog::budget).count();
    options.timeout = seconds;
    options.idleLimitSeconds = seconds;
    options.wholeLimitSeconds = seconds;
    options.maxBody = fileLimit;
    options.stop = std::move(stop);
    const HTTPReply reply = co_await client->send(request, "GET", {}, std::move(options));
    // Only a plain 200 from the very URL requested counts, so a 3xx reply is an error here.
    if (reply.status != 200 || reply.url != url)
        throw APIError::invalidResponse();
    co_return reply.body;
}

} // namespace

QCoro::Task<QList<SquadTemplate>> loadSquadCatalog(std::stop_token stop) {
    auto client = std::make_shared<APIClient>();
    SquadCatalog::Fetch fetch = [client](QUrl url, std::stop_token token) {
        return fetchOverHTTP(client, std::move(url), std::move(token));
    };
    co_return co_await SquadCatalog::load(std::move(fetch), SquadCatalog::budget, std::move(stop));
}
