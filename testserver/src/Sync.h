#pragma once

#include "State.h"

#include <optional>

namespace ots {

struct SyncFilter {
    size_t timelineLimit = 10;
    bool lazyMembers = false;
    json timeline = json::object();
};

//! The filter of a sync request: inline JSON or the id of an uploaded filter.
SyncFilter parseSyncFilter(const Data& data, const std::string& user, const std::string& param);
//! The "since" token; absent for an initial sync. Unknown tokens are M_INVALID_PARAM.
std::optional<int64_t> parseSince(const Data& data, const std::string& since);

//! One sync reply for the session; `empty` tells the long poll whether to keep waiting.
json buildSync(const Data& data, const std::string& token, const std::string& user,
               const SyncFilter& filter, std::optional<int64_t> since, bool& empty);

//! Unread notification and highlight counts of a joined room.
json unreadCounts(const Room& room, const std::string& user, const std::string& displayName);

} // namespace ots
