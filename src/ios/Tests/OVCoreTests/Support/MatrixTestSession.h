#pragma once

#include "LoopbackServer.h"
#include "Network/APIClient.h"
#include "Network/AccountSession.h"
#include "TestSupport.h"

#include <QByteArray>

#include <functional>
#include <optional>

//! A signed-in session whose both servers are the loopback server; user "@me:h", token "tok".
AccountSession loopbackSession(const QString& address);

//! The error of type `E` that the task threw; none for a result or another error.
template <class E, class T> std::optional<E> failureOf(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
    } catch (const E& error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
    return std::nullopt;
}

//! The status of an expected APIError::http, -1 for anything else.
template <class T> int httpStatusOf(QCoro::Task<T> task) {
    const auto error = failureOf<APIError>(std::move(task));
    return error && error->kind() == APIError::Kind::Http ? error->status() : -1;
}

//! Whether the task failed with the given APIError kind.
template <class T> bool failsWith(QCoro::Task<T> task, APIError::Kind kind) {
    const auto error = failureOf<APIError>(std::move(task));
    return error && error->kind() == kind;
}

//! The request body decoded, to compare as JSON regardless of member order.
JSONValue bodyOf(const RecordedRequest& request);
