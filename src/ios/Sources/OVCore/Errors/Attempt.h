#pragma once

#include "Errors/ReadableError.h"

#include <QCoroTask>

#include <optional>
#include <utility>

//! A call's failure, empty after a success. (A task cannot yield a bare exception_ptr.)
struct Failure {
    std::exception_ptr error;

    explicit operator bool() const { return bool(error); }
    operator std::exception_ptr() const { return error; }
    //! The text a person reads.
    QString description() const { return errorDescription(error); }
};

//! Runs one request; its failure comes back instead of being thrown, its value lands in
//! `result`.
template <class T> QCoro::Task<Failure> attempt(QCoro::Task<T> request, std::optional<T>& result) {
    try {
        result.emplace(co_await std::move(request));
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    co_return Failure{};
}

//! Runs one request whose value is not needed; its failure comes back instead of being thrown.
template <class T> QCoro::Task<Failure> attempt(QCoro::Task<T> request) {
    try {
        co_await std::move(request);
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    co_return Failure{};
}
