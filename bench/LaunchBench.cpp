#include "Network/APIClient.h"
#include "Room/MatrixState.h"
#include "Store/MessageCache.h"
#include "TestDeployment.h"
#include "JSON/JSONValue.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kUser = QStringLiteral("@bench:orvanta.local");
const QString kPassword = QStringLiteral("bench-password");

QString agent(int n) {
    return QStringLiteral("@agent-%1:orvanta.local").arg(n);
}
QString room(int n) {
    return QStringLiteral("!assistant-%1:orvanta.local").arg(n);
}

//! Thirty messages a room, the person and the agent in turn, some with Markdown.
JSONArray timeline(int n) {
    JSONArray events;
    for (int m = 0; m < 30; ++m) {
        const QString body =
            m % 3 == 0 ? QStringLiteral("第 %1 项：**进展** 与 `代码`，详见[文档](#d)").arg(m)
                       : QStringLiteral("好的，继续处理第 %1 项。").arg(m);
        events.append(JSONObject{{"sender", m % 2 == 0 ? kUser : agent(n)},
                                 {"content", JSONObject{{"msgtype", "m.text"}, {"body", body}}}});
    }
    return events;
}

//! One person who manages, with 100 assistants, each in a direct room of its own.
QByteArray fixture(int rooms) {
    JSONArray users{JSONObject{{"id", kUser}, {"password", kPassword}, {"display_name", "测试员"}}};
    JSONArray roomList, managers;
    for (int n = 0; n < rooms; ++n) {
        const QString name = QStringLiteral("助手 %1").arg(n);
        users.append(JSONObject{{"id", agent(n)}, {"password", "x"}, {"display_name", name}});
        roomList.append(
            JSONObject{{"id", room(n)},
                       {"creator", kUser},
                       {"name", name},
                       {"preset", "trusted_private_chat"},
                       {"members", JSONArray{JSONObject{{"user", agent(n)}, {"is_direct", true}}}},
                       {"timeline", timeline(n)}});
        managers.append(JSONObject{{"name", name},
                                   {"phase", "Running"},
                                   {"runtime", "zudar"},
                                   {"matrixUserID", agent(n)},
                                   {"roomID", room(n)},
                                   {"role", "manager"}});
    }
    const JSONObject profiles{{kUser, JSONObject{{"name", "测试员"}, {"permissionLevel", 1}}}};
    return encodeJSON(JSONObject{
        {"users", users},
        {"rooms", roomList},
        {"controller",
         JSONObject{{"profiles", profiles}, {"managers", managers}, {"tasks_complete", true}}}});
}

//! A Secret Service keyring of the benchmark's own, started as scripts/with-keyring starts the
//! tests' one and stopped with it; the probes reach it through its session bus.
struct Keyring {
    QProcess process;
    QString bus;

    Keyring() {
        process.start(QStringLiteral(OV_WITH_KEYRING),
                      {QStringLiteral("bash"), QStringLiteral("-c"),
                       QStringLiteral("echo \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null")});
        while (!process.canReadLine() && process.waitForReadyRead(30000)) {
        }
        bus = QString::fromUtf8(process.readLine().trimmed());
        if (bus.isEmpty())
            throw std::runtime_error("the keyring did not start");
    }
    ~Keyring() {
        process.closeWriteChannel();
        process.waitForFinished(10000);
    }
};

//! The deployment, the keyring, the signed-in session and the on-device cache of every room, made
//! once.
struct Launch {
    QTemporaryDir directory;
    std::unique_ptr<TestDeployment> deployment;
    Keyring keyring;
    std::optional<AccountSession> session;

    Launch() {
        QFile file(directory.filePath(QStringLiteral("fixture.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(fixture(100)) < 0)
            throw std::runtime_error("cannot write the fixture");
        file.close();
        deployment = std::make_unique<TestDeployment>(file.fileName());
        const ServerAddress address(deployment->address());
        APIClient api;
        // waitFor needs a default-constructible result.
        auto signIn = [&]() -> QCoro::Task<std::optional<AccountSession>> {
            co_return co_await api.login(address, address, QStringLiteral("bench"), kPassword);
        };
        session = QCoro::waitFor(signIn());
        MatrixState matrix;
        matrix.apply(QCoro::waitFor(api.sync(*session, std::nullopt, false)), kUser);
        MessageCache cache(cacheDirectory());
        for (const ChatRoom& room : std::as_const(matrix.rooms))
            cache.save(room, session->id(), false);
    }
    //! The app's own cache folder under the probes' XDG_CACHE_HOME: its organisation, its name.
    QString cacheDirectory() const {
        return directory.filePath(QStringLiteral("caches/Orvanta/OrvantaMobile/RoomMessages"));
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), directory.filePath("caches"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), directory.filePath("config"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), keyring.bus);
        return environment;
    }
    //! Saves the session in the keychain, or deletes it; false when the probe could not.
    bool keep(bool signedIn) const {
        QProcessEnvironment saving = environment();
        saving.insert(QStringLiteral("ORVANTA_LAUNCH_SAVE"),
                      signedIn ? QString::fromUtf8(encodeJSON(session->jsonObject())) : QString());
        QProcess probe;
        probe.setProcessEnvironment(saving);
        probe.start(QStringLiteral(OV_LAUNCH_PROBE), {});
        return probe.waitForFinished(30000) && probe.exitCode() == 0 &&
               probe.readAllStandardOutput().trimmed() == "saved";
    }
};

Launch& launch() {
    static Launch prepared;
    return prepared;
}

//! Starts the app's probe and waits for its first frame; the wall time runs from the start.
void measureLaunch(benchmark::State& state, bool signedIn) {
    Launch& prepared = launch();
    if (!prepared.keep(signedIn)) {
        state.SkipWithError("the keychain did not take the session");
        return;
    }
    QProcessEnvironment environment = prepared.environment();
    environment.insert(QStringLiteral("ORVANTA_LAUNCH_EXPECT"),
                       signedIn ? QStringLiteral("home") : QStringLiteral("signIn"));
    double mainMs = 0, residentMiB = 0;
    for (auto _ : state) {
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        probe.start(QStringLiteral(OV_LAUNCH_PROBE), {});
        while (!probe.canReadLine() && probe.waitForReadyRead(30000)) {
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const QList<QByteArray> fields = probe.readLine().trimmed().split(' ');
        if (fields.value(0) == "wrong") {
            state.SkipWithError(signedIn ? "a frame before the home list showed the sign-in form"
                                         : "a frame before the sign-in form showed the home pages");
            break;
        }
        if (fields.value(0) != "frame") {
            state.SkipWithError("the app did not draw its first frame");
            break;
        }
        state.SetIterationTime(seconds);
        mainMs += fields.value(1).mid(8).toDouble();
        residentMiB += fields.value(2).mid(8).toDouble();
        probe.waitForFinished(10000);
    }
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["main_ms"] = mainMs / runs;
    state.counters["rss_mib"] = residentMiB / runs;
}

} // namespace

//! From the process's start to the first frame showing the home list's rows: signed in, the
//! session read from the keychain, 100 rooms in the on-device cache, the deployment answering the
//! first sync. Fails when a frame before it shows the sign-in form.
void BM_LaunchSignedIn100Rooms(benchmark::State& state) {
    measureLaunch(state, true);
}
BENCHMARK(BM_LaunchSignedIn100Rooms)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

//! From the process's start to the first frame of the sign-in form.
void BM_LaunchSignedOut(benchmark::State& state) {
    measureLaunch(state, false);
}
BENCHMARK(BM_LaunchSignedOut)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
