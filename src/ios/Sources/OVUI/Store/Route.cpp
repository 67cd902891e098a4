/*
 * Hashes navigation values by folding each field into the running seed in turn. The fields are the
 * same ones the defaulted comparisons look at, so equal values get equal hashes for the same seed.
 */
#include "Store/Route.h"

#include <QHashFunctions>

namespace {

// The 1 or 0 mixed in ahead of the text keeps an absent value apart from an empty one.
size_t hashOptional(const std::optional<QString>& text, size_t seed) {
    return text ? qHashMulti(seed, 1, *text) : qHashMulti(seed, 0);
}

} // namespace

size_t qHash(const RoomDestination& destination, size_t seed) {
    seed = qHashMulti(seed, destination.id, destination.name);
    seed = hashOptional(destination.target, seed);
    seed = hashOptional(destination.team, seed);
    seed = hashOptional(destination.event, seed);
    return qHashMulti(seed, destination.mention);
}

size_t qHash(const Route& route, size_t seed) {
    seed = qHashMulti(seed, int(route.value.index()));
    return std::visit(
        [seed](const auto& payload) -> size_t {
            using Payload = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<Payload, RoomDestination>)
                return qHash(payload, seed);
            else if constexpr (std::is_same_v<Payload, Route::Team>)
                return qHashMulti(seed, payload.name);
            else
                return hashOptional(payload.node, qHashMulti(seed, payload.id));
        },
        route.value);
}
