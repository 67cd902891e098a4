#include "Chat/ChatViewModel.h"
#include "ConversationFixture.h"
#include "Network/APIClient.h"
#include "NoVault.h"
#include "ProcessFigures.h"
#include "Shell/AppWindow.h"
#include "Store/AppStore.h"
#include "TestDeployment.h"
#include "JSON/JSONValue.h"

#include <QBuffer>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

namespace {

const QString kMe = QStringLiteral("@me:bench");
const QString kAgent = QStringLiteral("@agent:bench");

QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

//! The visible item of that name with a height, among many of that name (delegates' parts).
QQuickItem* findShown(QQuickItem* item, const QString& name) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name && item->height() > 0)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findShown(child, name))
            return found;
    return nullptr;
}

//! A deployment that knows the benchmarks' two people and their room, and serves the image the
//! flicked room's messages show: opening the room loads its state and decides where it opens as
//! with a real server, and the image tiles load from it.
struct BenchDeployment {
    QTemporaryDir directory;
    std::unique_ptr<TestDeployment> deployment;
    std::optional<AccountSession> session;

    explicit BenchDeployment(const QString& room) {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(QColor(0x3a, 0x6e, 0xa5));
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        const JSONObject fixture{
            {"server_name", "bench"},
            {"users", JSONArray{JSONObject{{"id", kMe}, {"password", "bench-password"}},
                                JSONObject{{"id", kAgent}, {"password", "x"}}}},
            {"rooms", JSONArray{JSONObject{{"id", room},
                                           {"creator", kMe},
                                           {"name", "研发群"},
                                           {"members", JSONArray{JSONObject{{"user", kAgent}}}}}}},
            {"controller",
             JSONObject{{"profiles",
                         JSONObject{{kMe, JSONObject{{"name", "我"}, {"permissionLevel", 1}}}}},
                        {"tasks_complete", true}}},
            {"media",
             JSONArray{JSONObject{{"uri", "mxc://bench/image"},
                                  {"content_type", "image/png"},
                                  {"base64", QString::fromLatin1(png.data().toBase64())}}}}};
        QFile file(directory.filePath(QStringLiteral("fixture.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(encodeJSON(fixture)) < 0)
            throw std::runtime_error("cannot write the fixture");
        file.close();
        deployment = std::make_unique<TestDeployment>(file.fileName());
        const ServerAddress address(deployment->address());
        APIClient api;
        // waitFor needs a default-constructible result.
        auto signIn = [&]() -> QCoro::Task<std::optional<AccountSession>> {
            co_return co_await api.login(address, address, QStringLiteral("me"),
                                         QStringLiteral("bench-password"));
        };
        session = QCoro::waitFor(signIn());
        if (!session)
            throw std::runtime_error("the deployment did not sign the person in");
    }
};

//! The app's window over a store signed in to the bench deployment, holding one room of the
//! benchmark's own messages; its loops stay off, so that no sync replaces them.
struct RoomWindow {
    explicit RoomWindow(ChatRoom room)
        : server(room.id), store(server.session, std::make_unique<APIClient>(),
                                 std::make_unique<NoVault>(), nullptr),
          destination{room.id, QStringLiteral("研发群"), {}, {}, {}, false} {
        MatrixState matrix;
        matrix.rooms.insert(room.id, std::move(room));
        store.setMatrix(std::move(matrix));
        window = std::make_unique<AppWindow>(store);
        window->show();
        waitForFrame([] { return true; });
        store.setSceneActive(false);
    }

    //! Processes events until a frame for which `shows` held before it was drawn is swapped;
    //! false after 30 s without one.
    bool waitForFrame(const std::function<bool()>& shows) {
        bool ready = false, drawn = false;
        QEventLoop loop;
        // A screen that stops changing draws no further frame: each frame asks for the next one
        // until `shows` holds.
        auto prepare = QObject::connect(window.get(), &QQuickWindow::afterAnimating, [&] {
            ready = shows();
            if (!ready)
                window->update();
        });
        auto swap = QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] {
            if (ready) {
                drawn = true;
                loop.quit();
            }
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        window->update();
        loop.exec();
        QObject::disconnect(prepare);
        QObject::disconnect(swap);
        return drawn;
    }

    QQuickItem* timeline() const {
        return findItem(window->rootObject(), QStringLiteral("chat.timeline"));
    }
    //! The timeline's newest row is laid out and visible.
    bool showsNewestRow() const {
        QQuickItem* view = timeline();
        if (!view || !view->isVisible())
            return false;
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                  Q_ARG(int, 0));
        return row && row->isVisible() && row->height() > 0;
    }
    //! The unread divider stands inside the timeline's viewport and the list has not moved since
    //! the frame before: the screen has settled on the row the room opens at.
    bool settledOnFirstUnread(std::optional<double>& lastY) const {
        QQuickItem* view = timeline();
        QQuickItem* divider = view ? findShown(view, QStringLiteral("chat.unread")) : nullptr;
        if (!divider)
            return false;
        const QRectF shown =
            divider->mapRectToItem(view, QRectF(0, 0, divider->width(), divider->height()));
        const double y = view->property("contentY").toDouble();
        const bool still = lastY == y;
        lastY = y;
        return still && shown.bottom() > 0 && shown.top() < view->height();
    }
    bool open() {
        store.setPath({Route::room(destination)});
        return waitForFrame([this] { return showsNewestRow(); });
    }
    bool openAtFirstUnread() {
        store.setPath({Route::room(destination)});
        std::optional<double> lastY;
        return waitForFrame([&] { return settledOnFirstUnread(lastY); });
    }
    bool close() {
        store.setPath({});
        return waitForFrame([this] { return !timeline(); });
    }

    BenchDeployment server;
    AppStore store;
    RoomDestination destination;
    std::unique_ptr<AppWindow> window;
};

//! 10,000 messages in a repeating mix: Markdown, plain replies, agent runs and images.
ChatRoom mixedRoom(int count) {
    QList<MatrixEvent> events;
    for (int n = 0; n < count; ++n) {
        MatrixEvent event;
        event.event_id = QStringLiteral("$f%1").arg(n);
        event.type = QStringLiteral("m.room.message");
        event.origin_server_ts = double(1'700'000'000'000 + qint64(n) * 60'000);
        event.room_id = QStringLiteral("!flick:bench");
        event.sender = n % 2 == 0 ? kMe : kAgent;
        switch (n % 4) {
        case 0:
            event.content = {
                {"msgtype", "m.text"},
                {"body", QStringLiteral("## 第 %1 项\n\n- **进展**：`auth` 模块\n- 详见"
                                        "[文档](https://example.org)\n\n```\nmake test\n```")
                             .arg(n)}};
            break;
        case 1:
            event.content = {
                {"msgtype", "m.text"},
                {"body", "完成"},
                {"org.orvanta.run",
                 JSONObject{
                     {"version", "1"},
                     {"run_id", QStringLiteral("run-%1").arg(n)},
                     {"blocks", JSONArray{JSONObject{{"type", "tool_call"},
                                                     {"tool_call_id", "c"},
                                                     {"tool_name", "shell"},
                                                     {"status", "succeeded"},
                                                     {"arguments", "ls -la"}},
                                          JSONObject{{"type", "text"}, {"text", "已完成第一步。"}},
                                          JSONObject{{"type", "end"}, {"kind", "completed"}}}}}}};
            break;
        case 2:
            event.content = {
                {"msgtype", "m.image"},
                {"body", "截图.png"},
                {"url", "mxc://bench/image"},
                {"info",
                 JSONObject{{"mimetype", "image/png"}, {"size", 48213}, {"w", 800}, {"h", 600}}}};
            break;
        default:
            event.content = {{"msgtype", "m.text"},
                             {"body", QStringLiteral("好的，继续第 %1 项。").arg(n)}};
        }
        events.append(event);
    }
    ChatRoom room(QStringLiteral("!flick:bench"), QStringLiteral("研发群"));
    room.ingest(events);
    room.members = {{kMe, QStringLiteral("我")}, {kAgent, QStringLiteral("助手")}};
    return room;
}

double percentile(QList<double> values, double share) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[qsizetype(share * double(values.size() - 1))];
}

//! The conversation benchmarks' room, read up to a message in its first third: it opens at the
//! unread divider above the next one.
ChatRoom openingRoom() {
    ChatRoom room = conversationBenchRoom();
    room.fullyRead = QStringLiteral("$e300");
    room.unread = 60;
    return room;
}

//! Opens the room once; the milliseconds until the screen settled on its first unread row, or a
//! negative figure when it did not.
double timeFirstOpen(RoomWindow& app) {
    QElapsedTimer clock;
    clock.start();
    return app.openAtFirstUnread() ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

} // namespace

//! From opening a room of 1,000 cached messages with 30 agent runs until its chat screen has
//! settled on the first unread row, warm: the room was opened and closed before in this process.
void BM_OpenRoom1000(benchmark::State& state) {
    RoomWindow app(openingRoom());
    if (timeFirstOpen(app) < 0) {
        state.SkipWithError("the chat screen did not settle on its first unread row");
        return;
    }
    for (auto _ : state) {
        if (!app.close()) {
            state.SkipWithError("the home page did not come back");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        if (!app.openAtFirstUnread()) {
            state.SkipWithError("the chat screen did not settle on its first unread row");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_OpenRoom1000)->UseManualTime()->Unit(benchmark::kMillisecond);

//! The same open as the first one of a fresh process, where the chat screen's types load with
//! it: each iteration starts this program again for that one open
//! (ORVANTA_BENCH_FIRST_OPEN tells the child, which prints "open_ms=…").
void BM_OpenRoom1000First(benchmark::State& state) {
    if (qEnvironmentVariableIsSet("ORVANTA_BENCH_FIRST_OPEN")) {
        RoomWindow app(openingRoom());
        std::printf("open_ms=%.3f\n", timeFirstOpen(app));
        std::fflush(stdout);
        for (auto _ : state)
            state.SetIterationTime(1e-3);
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANTA_BENCH_FIRST_OPEN"), QStringLiteral("1"));
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--benchmark_filter=^BM_OpenRoom1000First"),
                     QStringLiteral("--benchmark_repetitions=1")});
        child.waitForFinished(120000);
        double milliseconds = -1;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith("open_ms="))
                milliseconds = line.mid(8).toDouble();
        if (milliseconds < 0) {
            state.SkipWithError("the fresh process did not settle on the first unread row");
            break;
        }
        state.SetIterationTime(milliseconds / 1e3);
    }
}
BENCHMARK(BM_OpenRoom1000First)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

//! Flicking the timeline of 10,000 messages from the newest row towards the oldest as a finger
//! does: down, 300 points in five frames, lifted, the list decelerating on its own until it
//! stops, again and again, for 3,000 frames. Each frame's wall time from one swap to the next
//! (`p99_ms`, `max_ms`) and the main thread's processor time in it (`cpu_p99_ms`). Run alone for
//! the resident memory.
void BM_TimelineFlick(benchmark::State& state) {
    constexpr qsizetype kFrames = 3000;
    RoomWindow app(mixedRoom(10000));
    QPointingDevice* finger = QTest::createTouchDevice();
    QList<double> walls, processor;
    for (auto _ : state) {
        if (!app.open()) {
            state.SkipWithError("the chat screen did not draw its rows");
            break;
        }
        QQuickItem* view = app.timeline();
        QElapsedTimer wall;
        double processorStart = threadMilliseconds();
        wall.start();
        auto swap = QObject::connect(app.window.get(), &QQuickWindow::frameSwapped, [&] {
            walls.append(double(wall.nsecsElapsed()) / 1e6);
            wall.restart();
            const double now = threadMilliseconds();
            processor.append(now - processorStart);
            processorStart = now;
        });
        const QPoint from = view->mapToScene(QPointF(view->width() / 2, 80)).toPoint();
        while (!view->property("atYBeginning").toBool() && walls.size() < kFrames) {
            QTest::touchEvent(app.window.get(), finger).press(0, from);
            for (int step = 1; step <= 5; ++step) {
                app.waitForFrame([] { return true; });
                QTest::touchEvent(app.window.get(), finger).move(0, from + QPoint(0, 60 * step));
            }
            app.waitForFrame([] { return true; });
            QTest::touchEvent(app.window.get(), finger).release(0, from + QPoint(0, 300));
            while (view->property("moving").toBool() && walls.size() < kFrames)
                if (!app.waitForFrame([] { return true; }))
                    break;
        }
        QObject::disconnect(swap);
        state.SetIterationTime(std::accumulate(walls.begin(), walls.end(), 0.0) / 1e3);
    }
    state.counters["frames"] = double(walls.size());
    state.counters["p99_ms"] = percentile(walls, 0.99);
    state.counters["max_ms"] = percentile(walls, 1.0);
    state.counters["cpu_p99_ms"] = percentile(processor, 0.99);
    state.counters["rss_mib"] = residentMiB();
}
BENCHMARK(BM_TimelineFlick)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
