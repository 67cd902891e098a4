#pragma once

#include <QCoroTask>

#include <functional>
#include <list>
#include <memory>

//! The coroutines an owner starts without awaiting them. Each task is kept until its coroutine
//! has finished, so nothing the coroutine holds is destroyed through its task while it runs;
//! one that outlives its owner finishes on its own.
class RunningTasks {
public:
    template <typename T> void start(QCoro::Task<T> task) {
        m_running.remove_if([](const std::function<bool()>& finished) { return finished(); });
        if (task.isReady())
            return;
        auto kept = std::make_shared<QCoro::Task<T>>(std::move(task));
        m_running.push_back([kept] { return kept->isReady(); });
    }

private:
    std::list<std::function<bool()>> m_running;
};
