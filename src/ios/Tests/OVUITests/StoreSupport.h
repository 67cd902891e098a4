#pragma once

#include "AppStore.h"

#include <QCoroTimer>

#include <functional>

//! Time that tests drive: a sleep returns at once (after one turn of the event loop), records
//! its length and moves the time on by it.
class FakeClock : public Clock {
public:
    qint64 current = 1'700'000'000'000;
    QList<qint64> sleeps;
    //! Runs inside every sleep, e.g. to stop the loop after some passes.
    std::function<void()> onSleep;

    qint64 now() const override { return current; }
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, std::stop_token stop) override {
        sleeps.append(duration.count());
        current += duration.count();
        if (onSleep)
            onSleep();
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return !stop.stop_requested();
    }
};

//! The keychain's stand-in where a test is not about the keychain.
class MemoryVault : public SessionStorage {
public:
    std::optional<AccountSession> stored;
    bool failSave = false;
    QCoro::Task<> save(const AccountSession& session) override {
        if (failSave)
            throw VaultError(-25308);
        stored = session;
        co_return;
    }
    QCoro::Task<> clear() override {
        stored.reset();
        co_return;
    }
};

inline AccountSession sessionFor(const QString& user,
                                 const QString& address = QStringLiteral("http://127.0.0.1:9")) {
    return AccountSession(ServerAddress(address), ServerAddress(address), QStringLiteral("token"),
                          user);
}

struct TestStore {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    MemoryVault* vault = nullptr;
    std::unique_ptr<AppStore> store;

    explicit TestStore(std::optional<AccountSession> session,
                       std::unique_ptr<MessageCache> cache = {}) {
        auto memory = std::make_unique<MemoryVault>();
        vault = memory.get();
        store = std::make_unique<AppStore>(std::move(session), std::make_unique<APIClient>(),
                                           std::move(memory), std::move(cache), clock);
    }
    AppStore* operator->() const { return store.get(); }
};
