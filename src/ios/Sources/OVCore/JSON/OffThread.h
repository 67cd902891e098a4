#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

//! Runs `work` through `start`, which runs the task it is given on another thread; the awaiting
//! coroutine resumes on its own thread with the result, or the exception that `work` threw. The
//! result is moved out whole, so none of it is freed by the thread that made it.
template <class Start, class Work>
auto handedOver(Start start, Work work) -> QCoro::Task<std::invoke_result_t<Work&>> {
    using Result = std::invoke_result_t<Work&>;
    struct Outcome {
        std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    start([outcome, promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                outcome->value.emplace(true);
            } else {
                outcome->value.emplace(work());
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
        promise->finish();
    });
    co_await done;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(*outcome->value);
}

//! Runs `work` on the shared thread pool, as `handedOver` does.
template <class Work> auto offThread(Work work) -> QCoro::Task<std::invoke_result_t<Work&>> {
    return handedOver([](auto task) { QThreadPool::globalInstance()->start(std::move(task)); },
                      std::move(work));
}

//! Frees `value` on the shared thread pool: a large decoded reply costs the caller nothing.
template <class T> void releaseOffThread(T&& value) {
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    // The task holds the only reference, so the value dies on the pool's thread.
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}
