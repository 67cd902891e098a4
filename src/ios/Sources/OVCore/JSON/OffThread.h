#pragma once

#include <QCoroTask>
#include <QObject>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

//! The wait of one hand-off: `start` is given the work when the awaiting coroutine has suspended,
//! and the coroutine is resumed from its own thread's event loop, never inside the call that
//! finished the work, even when that was `start` itself.
template <class Start, class Work> class HandOver {
public:
    using Result = std::invoke_result_t<Work&>;

    HandOver(Start start, Work work) : m_start(std::move(start)), m_work(std::move(work)) {}
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;
    ~HandOver() {
        if (!m_receiver)
            return;
        // Taken under the lock, so the worker either has posted (and the posted resumption
        // dies with the receiver) or posts nothing.
        const std::lock_guard guard(m_shared->lock);
        m_shared->receiver = nullptr;
        m_receiver.reset();
    }

    //! What the coroutine awaits; GCC 12 copies an awaited lvalue, so the wait stays here.
    struct Wait {
        HandOver* handOver;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { handOver->suspend(waiting); }
        Result await_resume() { return handOver->resume(); }
    };
    Wait wait() { return Wait{this}; }

private:
    void suspend(std::coroutine_handle<> waiting) {
        // Made here, so it belongs to the awaiting thread, and lives as long as this frame does.
        m_receiver = std::make_unique<QObject>();
        m_shared->receiver = m_receiver.get();
        m_start([shared = m_shared, work = std::move(m_work), waiting]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                    shared->value.emplace(true);
                } else {
                    shared->value.emplace(work());
                }
            } catch (...) {
                shared->error = std::current_exception();
            }
            const std::lock_guard guard(shared->lock);
            if (shared->receiver)
                QMetaObject::invokeMethod(
                    shared->receiver, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }

    Result resume() {
        if (m_shared->error)
            std::rethrow_exception(m_shared->error);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*m_shared->value);
    }

    struct Shared {
        std::mutex lock;
        QObject* receiver = nullptr; // none once the wait has ended
        std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
        std::exception_ptr error;
    };

    Start m_start;
    Work m_work;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::unique_ptr<QObject> m_receiver;
};

//! Runs `work` through `start`, which runs the task it is given on another thread; the awaiting
//! coroutine resumes on its own thread, from its event loop, with the result or the exception
//! that `work` threw. The result is moved out whole, so none of it is freed by the thread that
//! made it.
template <class Start, class Work>
auto handedOver(Start start, Work work) -> QCoro::Task<std::invoke_result_t<Work&>> {
    // Named, so the frame owns the wait until it ends.
    HandOver<Start, Work> handOver(std::move(start), std::move(work));
    co_return co_await handOver.wait();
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
