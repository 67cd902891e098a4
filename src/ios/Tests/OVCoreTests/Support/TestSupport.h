#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QEventLoop>
#include <QString>
#include <QTest>

#include <exception>
#include <optional>

//! CI sets CI=true: there a tool that scripts/deps installs must be present.
bool runsInCI();

//! Skips the test where a person's machine lacks `tools`; fails it in CI, where skipping would
//! pass a test that never ran.
#define REQUIRE_INSTALLED(available, tools)                                                        \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            QVERIFY2(!runsInCI(), tools " is not installed");                                      \
            QSKIP(tools " is not installed");                                                      \
        }                                                                                          \
    } while (false)

//! Reads a file of the test fixtures folder.
QByteArray readFixture(const QString& name);

//! Runs a task to its end in a nested event loop and returns its result or rethrows its error.
//! QCoro's own waitFor never returns when the task throws.
template <class T> T awaitTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result.emplace(true);
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}
