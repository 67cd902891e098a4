/*
 * Checks that a coroutine waiting for work done elsewhere gets its value or its exception back,
 * and goes on only from the event loop of its own thread. Some tests use the real thread pool;
 * others use two small executors, one running the task at once and one storing it, to fix the
 * order in which work finishes and the waiting frame goes.
 */
#include "OffThreadTests.h"

#include "Errors/ReadableError.h"
#include "JSON/OffThread.h"

#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <coroutine>
#include <functional>

namespace {

//! Runs the task it is given at once, inside the call that hands it over.
struct RightAway {
    template <class Task> void operator()(Task task) const { task(); }
};

//! Keeps the task it is given, to run it when the test says.
struct Held {
    // Points at a function owned by the test, so the stored task outlives both this executor and
    // the coroutine frame that handed it over.
    std::function<void()>* task;
    template <class Task> void operator()(Task given) const { *task = std::move(given); }
};

//! A bare coroutine whose frame the test destroys while it waits.
struct Probe {
    struct promise_type {
        Probe get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        // Starting without a pause makes waitFor run up to its co_await before it returns, so the
        // task is already stored when the test looks for it.
        std::suspend_never initial_suspend() noexcept { return {}; }
        // Stopping at the end keeps the frame allocated even if the body finishes, so the test's
        // own destroy() stays valid.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    // No destructor frees the frame; the holder must destroy it exactly once.
    std::coroutine_handle<promise_type> frame;
};

Probe waitFor(std::function<void()>* task, bool* resumed) {
    HandOver<Held, int (*)()> handOver(Held{task}, [] { return 1; });
    co_await handOver.wait();
    *resumed = true;
}

} // namespace

void OffThreadTests::readyResultStillResumesFromTheEventLoop_data() {
    QTest::addColumn<bool>("onThePool");
    QTest::newRow("finished inside the hand-off") << false;
    QTest::newRow("finished on the pool before the wait goes on") << true;
}

void OffThreadTests::readyResultStillResumesFromTheEventLoop() {
    QFETCH(bool, onThePool);
    std::optional<int> value;
    // The closure is named because a coroutine lambda reads its captures through it; a temporary
    // closure would be gone by the time the coroutine resumes.
    const auto awaiting = [&value, onThePool]() -> QCoro::Task<> {
        const auto work = [] { return 7; };
        if (onThePool)
            value = co_await offThread(work);
        else
            value = co_await handedOver(RightAway(), work);
    };
    const QCoro::Task<> task = awaiting();
    // Waits for the pool without turning the event loop, so the work is done while the resumption
    // cannot have run yet.
    QThreadPool::globalInstance()->waitForDone();
    // The result is ready, yet the coroutine has not gone on inside the call that started it.
    QVERIFY(!value);
    QTRY_VERIFY(task.isReady());
    QCOMPARE(value, std::optional(7));
}

void OffThreadTests::workRunsOnThePoolAndTheWaitResumesAtHome() {
    QThread* worker = nullptr;
    QThread* resumed = nullptr;
    const auto awaiting = [&]() -> QCoro::Task<> {
        const auto work = [&worker] { worker = QThread::currentThread(); };
        co_await offThread(work);
        resumed = QThread::currentThread();
    };
    const QCoro::Task<> task = awaiting();
    QTRY_VERIFY(task.isReady());
    QVERIFY(worker);
    QVERIFY(worker != QThread::currentThread());
    QCOMPARE(resumed, QThread::currentThread());
}

void OffThreadTests::failureReachesTheAwaiter() {
    QString description;
    const auto awaiting = [&description]() -> QCoro::Task<> {
        const auto work = []() -> int { throw ReadableError(QStringLiteral("读取失败。")); };
        try {
            co_await offThread(work);
        } catch (const ReadableError& error) {
            description = error.description();
        }
    };
    const QCoro::Task<> task = awaiting();
    QTRY_VERIFY(task.isReady());
    QCOMPARE(description, QStringLiteral("读取失败。"));
}

void OffThreadTests::endedWaitIsNeverResumed_data() {
    QTest::addColumn<bool>("finishedFirst");
    QTest::newRow("work finished after the frame went") << false;
    QTest::newRow("resumption posted before the frame went") << true;
}

void OffThreadTests::endedWaitIsNeverResumed() {
    QFETCH(bool, finishedFirst);
    std::function<void()> task;
    bool resumed = false;
    const Probe probe = waitFor(&task, &resumed);
    QVERIFY(task);
    if (finishedFirst)
        task();
    // Ends the wait while it is suspended, and handOver goes with the frame. In one row the task
    // then finishes with nobody waiting; in the other the resumption is already posted and must
    // come to nothing.
    probe.frame.destroy();
    if (!finishedFirst)
        task();
    // Delivers whatever is still queued; without this the flag could be false merely because no
    // event had been handled.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!resumed);
}

QTEST_GUILESS_MAIN(OffThreadTests)
