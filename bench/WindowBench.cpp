#include "Chat/ChatViewModel.h"
#include "ConversationFixture.h"
#include "Network/APIClient.h"
#include "NoVault.h"
#include "ProcessFigures.h"
#include "Shell/AppWindow.h"
#include "Store/AppStore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <benchmark/benchmark.h>

#include <algorithm>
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

//! The app's window over a signed-in store holding one room; the servers do not answer.
struct RoomWindow {
    explicit RoomWindow(ChatRoom room)
        : store(AccountSession(ServerAddress("http://127.0.0.1:9"),
                               ServerAddress("http://127.0.0.1:9"), "token", kMe),
                std::make_unique<APIClient>(), std::make_unique<NoVault>(), nullptr),
          destination{room.id, QStringLiteral("研发群"), {}, {}, {}, false} {
        MatrixState matrix;
        matrix.rooms.insert(room.id, std::move(room));
        store.setMatrix(std::move(matrix));
        window = std::make_unique<AppWindow>(store);
        window->show();
        waitForFrame([] { return true; });
    }

    //! Processes events until a frame for which `shows` held before it was drawn is swapped;
    //! false after 30 s without one.
    bool waitForFrame(const std::function<bool()>& shows) {
        bool ready = false, drawn = false;
        QEventLoop loop;
        auto prepare =
            QObject::connect(window.get(), &QQuickWindow::afterAnimating, [&] { ready = shows(); });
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
    bool open() {
        store.setPath({Route::room(destination)});
        return waitForFrame([this] { return showsNewestRow(); });
    }
    bool close() {
        store.setPath({});
        return waitForFrame([this] { return !timeline(); });
    }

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

} // namespace

//! From opening a room of 1,000 cached messages with 30 agent runs to the first frame of its
//! chat screen with the newest rows drawn.
void BM_OpenRoom1000(benchmark::State& state) {
    RoomWindow app(conversationBenchRoom());
    for (auto _ : state) {
        if (!app.close()) {
            state.SkipWithError("the home page did not come back");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        if (!app.open()) {
            state.SkipWithError("the chat screen did not draw its rows");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_OpenRoom1000)->UseManualTime()->Unit(benchmark::kMillisecond);

//! Flicking the timeline of 10,000 messages from the newest to the oldest row, 200 points a
//! frame with the finger down, as a fast drag does: each frame's processor time on the main
//! thread, from one swap to the next (the platform's idle wait for the next frame left out).
//! Run alone for the resident memory.
void BM_TimelineFlick(benchmark::State& state) {
    RoomWindow app(mixedRoom(10000));
    QList<double> frames;
    for (auto _ : state) {
        if (!app.open()) {
            state.SkipWithError("the chat screen did not draw its rows");
            break;
        }
        QQuickItem* view = app.timeline();
        ChatViewModel* chat = app.window->rootObject()->findChild<ChatViewModel*>();
        auto gap = [view](const char* name) { return view->property(name).toDouble(); };
        chat->scrollPhase(true, gap("bottomGap"), gap("topGap"));
        while (!view->property("atYBeginning").toBool() && frames.size() < 20000) {
            const double before = threadMilliseconds();
            view->setProperty("contentY", view->property("contentY").toReal() - 200);
            if (!app.waitForFrame([] { return true; }))
                break;
            frames.append(threadMilliseconds() - before);
        }
        chat->scrollPhase(false, gap("bottomGap"), gap("topGap"));
        state.SetIterationTime(std::accumulate(frames.begin(), frames.end(), 0.0) / 1e3);
    }
    state.counters["frames"] = double(frames.size());
    state.counters["p99_ms"] = percentile(frames, 0.99);
    state.counters["max_ms"] = percentile(frames, 1.0);
    state.counters["rss_mib"] = residentMiB();
}
BENCHMARK(BM_TimelineFlick)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
