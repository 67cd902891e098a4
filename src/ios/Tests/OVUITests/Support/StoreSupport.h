#pragma once

#include "Store/AppStore.h"
#include "TestDeployment.h"
#include "TestSupport.h"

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
    bool failClear = false;
    QCoro::Task<> save(const AccountSession& session) override {
        if (failSave)
            throw VaultError(-25308);
        stored = session;
        co_return;
    }
    QCoro::Task<> clear() override {
        if (failClear)
            throw VaultError(-25308);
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

//! Integration helpers over the real test deployment.

inline QCoro::Task<bool> declineTrust(LocalTrustPrompt) {
    co_return false;
}

//! A call of the deployment's test-control routes (it must run with --test-control).
inline JSONValue testControl(const TestDeployment& deployment, const QString& route,
                             JSONObject body) {
    APIClient client;
    return awaitTask(client.request<JSONValue>(ServerAddress(deployment.address()),
                                               {"_test", route}, std::nullopt, "POST", {},
                                               std::move(body)));
}

//! `sender` invites `user` into `room`, a room the user has never seen.
inline void injectInvite(const TestDeployment& deployment, const QString& room,
                         const QString& sender, const QString& user) {
    testControl(deployment, "inject",
                {{"room_id", room},
                 {"sender", sender},
                 {"type", "m.room.member"},
                 {"state_key", user},
                 {"content", JSONObject{{"membership", "invite"}}}});
}

inline bool signInAs(AppStore& store, const TestDeployment& deployment, const QString& user) {
    return awaitTask(store.login(deployment.address(), deployment.address(), user, "zhangwei-demo",
                                 std::nullopt, declineTrust));
}

//! A running sync loop, stopped and finished when it goes.
struct SyncRun {
    std::stop_source stop;
    std::optional<QCoro::Task<>> task;
    explicit SyncRun(AppStore& store) {
        task.emplace(store.syncContinuously(*store.session(), stop.get_token()));
    }
    ~SyncRun() {
        stop.request_stop();
        awaitTask(std::move(*task));
    }
};
