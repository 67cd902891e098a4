#include "Chat/ChatViewModel.h"
#include "Chat/TimelineCache.h"
#include "Composer/ComposerViewModel.h"
#include "Messages/MarkdownBlock.h"
#include "Messages/MessageMentions.h"
#include "NoVault.h"
#include "Store/AppStore.h"

#include <benchmark/benchmark.h>

#include <QSignalSpy>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace {

const QString kRoom = QStringLiteral("!chat:bench");
const QString kMe = QStringLiteral("@me:bench");
const QString kPeer = QStringLiteral("@peer:bench");

MatrixEvent message(qint64 n, const QString& roomID = kRoom) {
    MatrixEvent event;
    event.event_id = QStringLiteral("$m%1").arg(n);
    event.sender = n % 3 == 0 ? kMe : kPeer;
    event.type = QStringLiteral("m.room.message");
    event.origin_server_ts = double(1'700'000'000'000 + n * 60'000);
    event.room_id = roomID;
    event.content = {{"msgtype", "m.text"},
                     {"body", QStringLiteral("第 %1 条消息：**进展** 与 `代码`").arg(n)}};
    return event;
}

ChatRoom makeRoom(qint64 messages, const QString& roomID = kRoom) {
    ChatRoom room(roomID, QStringLiteral("研发群"));
    QList<MatrixEvent> events;
    for (qint64 n = 0; n < messages; ++n)
        events.append(message(n, roomID));
    room.ingest(events);
    room.members = {{kMe, QStringLiteral("我")}, {kPeer, QStringLiteral("同事")}};
    return room;
}

} // namespace

//! The conversation rows and turn durations of a 1,000-message room, derived afresh.
void BM_TimelineRows(benchmark::State& state) {
    const ChatRoom room = makeRoom(1000);
    for (auto _ : state) {
        TimelineCache cache;
        benchmark::DoNotOptimize(cache.rows(&room, {}, std::nullopt).size());
    }
}
BENCHMARK(BM_TimelineRows)->Unit(benchmark::kMillisecond);

//! One incoming message in an open timeline, from the store's change to the model's insert.
void BM_TimelineIngestOne(benchmark::State& state) {
    const AccountSession session(ServerAddress("http://127.0.0.1:9"),
                                 ServerAddress("http://127.0.0.1:9"), "token", kMe);
    AppStore store(session, std::make_unique<APIClient>(), std::make_unique<NoVault>(), nullptr);
    MatrixState matrix;
    matrix.rooms.insert(kRoom, makeRoom(state.range(0)));
    store.setMatrix(matrix);
    store.setPath({Route::room({kRoom, QStringLiteral("研发群"), {}, {}, {}, false})});
    ChatViewModel model;
    model.setStore(&store);
    model.setPathIndex(0);
    qint64 next = state.range(0);
    for (auto _ : state) {
        const MatrixEvent event = message(next++);
        store.changeMatrix([&](MatrixState& state) { state.rooms.find(kRoom)->ingest({event}); });
        benchmark::DoNotOptimize(model.timeline()->count());
    }
}
BENCHMARK(BM_TimelineIngestOne)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

namespace {

//! A 4 KB message holding every block kind.
const QString& markdownSource() {
    static const QString source = [] {
        const QString section = QStringLiteral(
            "## 本周进展 🚀\n\n"
            "登录改版完成**设计评审**，开发进行中，详见[文档](https://example.org/doc)。\n\n"
            "1. 完成 `auth` 模块\n2. ~~旧接口~~ 已下线\n   - 子项：迁移脚本\n\n"
            "> 引用：请在周五前提交。\n\n"
            "```\nmake test && make deploy\n```\n\n"
            "| # | 任务 | 负责人 |\n|---|---|---|\n| 1 | 联调 | @alice |\n| 2 | 发布 | @bob |\n\n");
        QString text;
        while (text.toUtf8().size() < 4096)
            text += section;
        return text;
    }();
    return source;
}

} // namespace

//! The message parsed into blocks.
void BM_MarkdownBlocks(benchmark::State& state) {
    const QString& source = markdownSource();
    state.counters["bytes"] = double(source.toUtf8().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownBlock::parse(source).size());
}
BENCHMARK(BM_MarkdownBlocks)->Unit(benchmark::kMicrosecond);

//! For comparison on the same machine: cmark-gfm's own parse of the same UTF-8 with both
//! extensions and the system allocator, tree freed, nothing converted.
void BM_MarkdownCmarkParse(benchmark::State& state) {
    cmark_gfm_core_extensions_ensure_registered();
    const QByteArray utf8 = markdownSource().toUtf8();
    for (auto _ : state) {
        cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
        for (const char* name : {"table", "strikethrough"})
            cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
        cmark_node* document = cmark_parser_finish(parser);
        benchmark::DoNotOptimize(document);
        cmark_node_free(document);
        cmark_parser_free(parser);
    }
}
BENCHMARK(BM_MarkdownCmarkParse)->Unit(benchmark::kMicrosecond);

//! A hostile message: 10 MB of backtick runs, which took 7 s and 2.4 GB before only its first
//! 512 Ki characters were read as Markdown. Aim: 1 s.
void BM_MarkdownHostileSource(benchmark::State& state) {
    const QString source = QStringLiteral("`a` ").repeated(10 * 1024 * 1024 / 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownBlock::parse(source).size());
}
BENCHMARK(BM_MarkdownHostileSource)->Unit(benchmark::kMillisecond);

//! Member links in a 64 KiB text of nothing but mentions, one pass however many there are.
//! Aim: 100 ms (it took 430 ms when each mention split the text anew).
void BM_MentionsManyTokens(benchmark::State& state) {
    MessageMentions mentions;
    mentions.members.insert(QStringLiteral("@alice:example.org"), QStringLiteral("爱丽丝"));
    const MarkdownText text{{QStringLiteral("@alice ").repeated(64 * 1024 / 7)}};
    for (auto _ : state)
        benchmark::DoNotOptimize(mentions.render(text).size());
}
BENCHMARK(BM_MentionsManyTokens)->Unit(benchmark::kMillisecond);

namespace {

//! Reads what a view reads: after each change signal of an object, every property it notifies.
class PropertyReader {
public:
    explicit PropertyReader(QObject* watched) : m_watched(watched) {
        const QMetaObject* meta = watched->metaObject();
        QMap<int, QList<QMetaProperty>> bySignal;
        for (int at = 0; at < meta->propertyCount(); ++at)
            if (meta->property(at).hasNotifySignal())
                bySignal[meta->property(at).notifySignalIndex()].append(meta->property(at));
        for (auto signal = bySignal.cbegin(); signal != bySignal.cend(); ++signal)
            m_watches.push_back(
                {std::make_unique<QSignalSpy>(watched, meta->method(signal.key())), *signal});
    }
    //! Reads for every signal emitted since the last call; the number of properties read.
    quint64 read() {
        quint64 reads = 0;
        for (Watch& watch : m_watches) {
            for (qsizetype emitted = 0; emitted < watch.spy->count(); ++emitted)
                for (const QMetaProperty& property : watch.properties) {
                    benchmark::DoNotOptimize(property.read(m_watched));
                    ++reads;
                }
            watch.spy->clear();
        }
        return reads;
    }

private:
    struct Watch {
        std::unique_ptr<QSignalSpy> spy;
        QList<QMetaProperty> properties;
    };
    QObject* m_watched;
    std::vector<Watch> m_watches;
};

//! A chat screen with its composer, as the shell shows them, and what their views read.
struct OpenChat {
    ChatViewModel chat;
    ComposerViewModel composer;
    std::optional<PropertyReader> chatView;
    std::optional<PropertyReader> composerView;
};

} // namespace

//! One typed character with three chat screens of 1,000 messages open, with what their views read
//! on each change signal: only the typing screen's composer derives and announces. Aim: 100 µs.
void BM_ComposerKeystroke(benchmark::State& state) {
    const AccountSession session(ServerAddress("http://127.0.0.1:9"),
                                 ServerAddress("http://127.0.0.1:9"), "token", kMe);
    AppStore store(session, std::make_unique<APIClient>(), std::make_unique<NoVault>(), nullptr);
    MatrixState matrix;
    QList<Route> path;
    for (int screen = 0; screen < 3; ++screen) {
        const ChatRoom room = makeRoom(1000, kRoom + QString::number(screen));
        matrix.rooms.insert(room.id, room);
        path.append(Route::room({room.id, QStringLiteral("研发群"), {}, {}, {}, false}));
    }
    store.setMatrix(matrix);
    store.setPath(path);
    std::array<OpenChat, 3> screens;
    for (int screen = 0; screen < 3; ++screen) {
        screens[screen].chat.setStore(&store);
        screens[screen].chat.setPathIndex(screen);
        screens[screen].composer.setChat(&screens[screen].chat);
        screens[screen].chatView.emplace(&screens[screen].chat);
        screens[screen].composerView.emplace(&screens[screen].composer);
    }
    ComposerViewModel& typing = screens.back().composer;
    // What the views read when they are made is not the keystroke's.
    for (OpenChat& screen : screens) {
        screen.chatView->read();
        screen.composerView->read();
    }
    QString text;
    quint64 reads = 0;
    for (auto _ : state) {
        text += text.size() % 40 == 39 ? u' ' : u'字';
        typing.setText(text);
        for (OpenChat& screen : screens)
            reads += screen.chatView->read() + screen.composerView->read();
    }
    state.counters["reads"] = benchmark::Counter(double(reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ComposerKeystroke)->Unit(benchmark::kMicrosecond);
