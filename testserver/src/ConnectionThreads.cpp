/*
 * Runs queued jobs on a growing pool of threads. The queue, idle count and stop flag are shared
 * under one mutex, which work releases while a job runs so that others can enqueue.
 */
#include "ConnectionThreads.h"

namespace ots {

void ConnectionThreads::enqueue(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (idle_ >= jobs_.size() || threads_.size() >= most_)
        wake_.notify_one();
    else
        threads_.emplace_back([this] { work(); });
}

void ConnectionThreads::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

void ConnectionThreads::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        // The queue is empty here only when stopping, so jobs queued before shutdown still run.
        if (jobs_.empty())
            return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace ots
