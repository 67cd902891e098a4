#pragma once

#include <QStringList>

//! Path components of the homeserver's client API; ids stay single components, encoded by
//! `ServerAddress::url`. Variadic rather than braced lists: GCC 12 miscompiles braced lists of
//! string literals inside co_await expressions.
namespace matrixPath {

template <class... Rest> QStringList client(const Rest&... rest) {
    return QStringList{QStringLiteral("_matrix"), QStringLiteral("client"), QStringLiteral("v3"),
                       QString(rest)...};
}

template <class... Rest> QStringList room(const QString& room, const Rest&... rest) {
    return client("rooms", room, rest...);
}

} // namespace matrixPath
