#include "ComposerViewModelTests.h"

#include "Chat/ChatViewModel.h"
#include "Composer/AttachmentIntake.h"
#include "Composer/ComposerViewModel.h"
#include "Conversation/Execution.h"
#include "LoopbackServer.h"
#include "MatrixTestSession.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace rooms;

const QString kKey = kRoom + u'|';

//! The agent's private room with its run r1 in `status`.
ChatRoom agentRoom(const QString& status) {
    MatrixEvent state = message("$run", 5 * 60'000, kAgent);
    state.content = {
        {"msgtype", "m.notice"},
        {"body", "执行状态"},
        {"com.orvanta.execution", JSONObject{{"run_id", "r1"},
                                             {"status", status},
                                             {"capabilities", JSONArray{"stop", "steer"}}}}};
    ChatRoom chat = room({message("$1", 60'000, kMe), state});
    chat.members = {{kMe, kMe}, {kAgent, kAgent}};
    return chat;
}

//! A chat screen of "!r:h" with its composer, opened and ready, over a homeserver that accepts
//! sends and uploads (or answers sends with `send`).
struct Composer {
    CannedReply send{200, {}, R"({"event_id":"$sent"})"};
    LoopbackServer server;
    TestStore store;
    ChatViewModel chat;
    ComposerViewModel composer;
    //! Whether the chat became ready within its wall-time bound.
    bool opened = false;

    explicit Composer(const ChatRoom& room = rooms::room(messages(1, 2)))
        : server([this](const RecordedRequest& request) {
              if (request.path().contains("/send/"))
                  return send;
              if (request.path().contains("/upload"))
                  return CannedReply{200, {}, R"({"content_uri":"mxc://h/up"})"};
              // Opening the room reads its state: nothing beyond what the store holds.
              if (request.path().endsWith("/state"))
                  return CannedReply{200, {}, "[]"};
              return CannedReply{404, {}, "{}"};
          }),
          store(loopbackSession(server.address())) {
        put(*store.store, room);
        store->setPath({Route::room({kRoom, QStringLiteral("讨论"), {}, {}, {}, false})});
        chat.setStore(store.store.get());
        chat.setPathIndex(0);
        chat.setVisible(true);
        composer.setChat(&chat);
        opened = QTest::qWaitFor([this] { return chat.ready(); }, 10'000);
    }
    void draft(const std::function<void(Draft&)>& change) {
        Draft changed = store->drafts().value(kKey, Draft());
        change(changed);
        store->changeDrafts([&](auto& drafts) { drafts.insert(kKey, changed); });
    }
    Draft current() const { return store->drafts().value(kKey, Draft()); }
    void sendNow(std::optional<Execution> queue = std::nullopt) {
        awaitTask(composer.send(composer.route(), std::move(queue)));
    }
    QList<RecordedRequest> requests(const QByteArray& part) const {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : server.requests())
            if (request.path().contains(part))
                found.append(request);
        return found;
    }
    JSONObject sent() const {
        const QList<RecordedRequest> sends = requests("/send/");
        return sends.isEmpty() ? JSONObject() : decodeJSON<JSONObject>(sends.last().body);
    }
};

Attachment picture() {
    return Attachment{QUuid::createUuid(), "图.png", "image/png", QByteArray(64, 'x'), {}};
}

TeamFile teamFile(const QString& name) {
    return TeamFile{"dev", "teams/dev/shared/", {"docs", name}, false, 10};
}

//! An execution of the room's agent in run r1.
Execution runOf(const QString& status) {
    return Execution{kAgent, "r1", status, false, true, true, false, {}, {}};
}

} // namespace

void ComposerViewModelTests::aPlainMessageIsSentAndTheDraftEmptied() {
    Composer screen;
    screen.draft([](Draft& draft) { draft.setText("  你好  \n"); });
    const QString transaction = screen.current().transaction;
    screen.sendNow();
    const QList<RecordedRequest> sends = screen.requests("/send/m.room.message/");
    QCOMPARE(sends.size(), 1);
    QVERIFY(sends.first().path().endsWith(transaction.toUtf8()));
    QCOMPARE(screen.sent().value("body"), JSONValue("你好"));
    QVERIFY(!screen.sent().contains("m.relates_to"));
    QVERIFY(!screen.store->drafts().contains(kKey));
}

void ComposerViewModelTests::guardsSendNothing_data() {
    QTest::addColumn<int>("guard");
    QTest::newRow("reading an attachment") << 0;
    QTest::newRow("uploading") << 1;
    QTest::newRow("route changed since drawn") << 2;
    QTest::newRow("failed with another route") << 3;
    QTest::newRow("signed out") << 4;
    QTest::newRow("dictating") << 5;
}

void ComposerViewModelTests::guardsSendNothing() {
    QFETCH(int, guard);
    Composer screen;
    screen.draft([&](Draft& draft) {
        draft.setText("你好");
        if (guard == 0)
            draft.reading = QUuid::createUuid();
        if (guard == 1)
            draft.uploadPercent = 10;
        if (guard == 3)
            draft.failedRoute = SendRoute::to(runOf("running"));
    });
    if (guard == 5) {
        SpeechDraft recording(kKey, SpeechLanguage::chinese);
        recording.phase = SpeechDraft::Phase::recording;
        screen.chat.voice()->setDraft(recording);
    }
    const Draft before = screen.current();
    const SendRoute route = guard == 2 ? SendRoute::to(runOf("running")) : screen.composer.route();
    // Signing out leaves the open screen saying that its room is gone; the send adds nothing.
    if (guard == 4)
        screen.store->reset();
    const std::optional<QString> shown = screen.chat.roomError();
    QCOMPARE(shown.has_value(), guard == 4);
    awaitTask(screen.composer.send(route, std::nullopt));
    QCOMPARE(screen.requests("/send/").size(), 0);
    QVERIFY(!screen.store->error());
    QCOMPARE(screen.chat.roomError(), shown);
    if (guard != 4)
        QCOMPARE(screen.current(), before);
}

void ComposerViewModelTests::refusalsSayWhy_data() {
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("roomError");
    QTest::addColumn<QString>("alert");
    QTest::newRow("edit with references") << 0 << "编辑消息时请先移除文件引用。"
                                          << "";
    QTest::newRow("edit with an attachment") << 1 << "编辑消息时请先移除附件。"
                                             << "";
    QTest::newRow("references gone") << 2 << "团队文件区已变更，请重新选择文件。"
                                     << "";
    QTest::newRow("queue target not selected") << 3 << ""
                                               << "执行状态已变化，请重新确认排队。";
}

void ComposerViewModelTests::refusalsSayWhy() {
    QFETCH(int, refusal);
    QFETCH(QString, roomError);
    QFETCH(QString, alert);
    Composer screen;
    screen.draft([&](Draft& draft) {
        draft.setText("你好");
        if (refusal == 0 || refusal == 1)
            draft.edit = QStringLiteral("$1");
        if (refusal == 0 || refusal == 2)
            draft.references = {teamFile("计划.md")};
        if (refusal == 1)
            draft.attachment = picture();
    });
    const Draft before = screen.current();
    std::optional<Execution> queue;
    if (refusal == 3)
        queue = runOf("running");
    screen.sendNow(queue);
    QCOMPARE(screen.requests("/send/").size() + screen.requests("/upload").size(), 0);
    QCOMPARE(screen.chat.roomErrorText(), roomError);
    QCOMPARE(screen.store->errorText(), alert);
    QCOMPARE(screen.current(), before);
    QVERIFY(screen.store->queues().isEmpty());
}

void ComposerViewModelTests::aFailedSendMarksTheDraft() {
    Composer screen;
    screen.send = {403, {}, R"({"errcode":"M_FORBIDDEN","error":"不许发言"})"};
    screen.draft([](Draft& draft) { draft.setText("你好"); });
    const QString transaction = screen.current().transaction;
    screen.sendNow();
    const Draft failed = screen.current();
    QVERIFY(failed.failed);
    QCOMPARE(failed.failedRoute, std::optional(SendRoute::message()));
    QCOMPARE(failed.transaction, transaction);
    QCOMPARE(failed.text(), QStringLiteral("你好"));
    QVERIFY(screen.composer.failureLine().endsWith(QStringLiteral("发送失败，草稿已保留")));
    QCOMPARE(screen.composer.sendText(), QStringLiteral("重试"));
}

void ComposerViewModelTests::aThreadMessageRefersToItsRoot() {
    Composer screen;
    screen.chat.choose(QStringLiteral("$1"), QStringLiteral("thread"));
    QCOMPARE(screen.chat.key(), kRoom + QStringLiteral("|$1"));
    screen.composer.setText(QStringLiteral("话题里"));
    awaitTask(screen.composer.send(screen.composer.route(), std::nullopt));
    const JSONObject relation{{"m.in_reply_to", JSONObject{{"event_id", "$1"}}},
                              {"rel_type", "m.thread"},
                              {"event_id", "$1"}};
    QCOMPARE(screen.sent().value("m.relates_to"), JSONValue(relation));
}

void ComposerViewModelTests::queueingAppendsBehindTheRun() {
    Composer screen(agentRoom("running"));
    screen.store->setWorkers({agent()});
    screen.draft([](Draft& draft) { draft.setText("等你做完"); });
    const std::optional<Execution> run = screen.composer.selectedRun();
    QVERIFY(run);
    const QString transaction = screen.current().transaction;
    screen.sendNow(run);
    QCOMPARE(screen.requests("/send/").size(), 0);
    const QList<QueuedMessage> queue = screen.store->queues().value(kRoom);
    QCOMPARE(queue.size(), 1);
    QCOMPARE(queue.first().id, transaction);
    QCOMPARE(queue.first().waitingFor, *run);
    QCOMPARE(queue.first().text, QStringLiteral("等你做完"));
    QVERIFY(!queue.first().mention && !queue.first().failed());
    QVERIFY(!screen.store->drafts().contains(kKey));
    QCOMPARE(screen.composer.queueToggleText(), QStringLiteral("1 条排队中"));
}

void ComposerViewModelTests::reconfirmingFreesAFailedQueueingOnceTheRunEnded() {
    Composer screen(agentRoom("running"));
    screen.store->setWorkers({agent()});
    const std::optional<Execution> run = screen.composer.selectedRun();
    QVERIFY(run);
    screen.draft([&](Draft& draft) {
        draft.setText("排队失败的消息");
        draft.failed = true;
        draft.failedRoute = SendRoute::to(*run);
        draft.failedQueue = run;
    });
    // The run completes: the remembered queue target is gone for good.
    put(*screen.store.store, agentRoom("completed"));
    QVERIFY(!screen.composer.selectedRun());
    QVERIFY(screen.composer.changedTarget());
    screen.sendNow();
    QCOMPARE(screen.requests("/send/").size(), 0);

    screen.composer.reconfirmTarget();
    QVERIFY(!screen.composer.changedTarget());
    QVERIFY(!screen.composer.changedTargetVisible());
    screen.sendNow();
    QCOMPARE(screen.requests("/send/").size(), 1);
    QCOMPARE(screen.sent().value("body").string(), std::optional<QString>("排队失败的消息"));
}

void ComposerViewModelTests::anAttachmentIsUploadedOnceAndSentAsAFile() {
    Composer screen;
    const Attachment file = picture();
    screen.draft([&](Draft& draft) { draft.attachment = file; });
    screen.sendNow();
    QCOMPARE(screen.requests("/upload").size(), 1);
    const JSONObject sent = screen.sent();
    QCOMPARE(sent.value("msgtype"), JSONValue("m.image"));
    QCOMPARE(sent.value("url"), JSONValue("mxc://h/up"));
    QCOMPARE(sent.value("filename"), JSONValue("图.png"));
    // A blank text sends the file name.
    QCOMPARE(sent.value("body"), JSONValue("图.png"));

    // An attachment uploaded before goes out again without a second upload.
    Attachment uploaded = picture();
    uploaded.mediaURI = QStringLiteral("mxc://h/earlier");
    screen.draft([&](Draft& draft) {
        draft.attachment = uploaded;
        draft.setText("  再发一次 ");
    });
    screen.sendNow();
    QCOMPARE(screen.requests("/upload").size(), 1);
    QCOMPARE(screen.sent().value("url"), JSONValue("mxc://h/earlier"));
    QCOMPARE(screen.sent().value("body"), JSONValue("再发一次"));
}

void ComposerViewModelTests::pastingIntoAFullDraftSaysSo() {
    Composer screen;
    const Attachment kept = picture();
    screen.draft([&](Draft& draft) { draft.attachment = kept; });
    const Attachments::ItemProvider item{
        {"image/png"}, std::nullopt, [](QString) -> QCoro::Task<QByteArray> { co_return {}; }};
    awaitTask(AttachmentIntake::receive(screen.store.store.get(), {item}, kKey, true));
    QCOMPARE(screen.store->errorText(), QStringLiteral("请先移除已选附件。"));
    QCOMPARE(screen.current().attachment->id, kept.id);

    // While editing a paste is ignored without a word.
    screen.store->setError(std::nullopt);
    screen.draft([&](Draft& draft) {
        draft.attachment.reset();
        draft.edit = QStringLiteral("$1");
    });
    awaitTask(AttachmentIntake::receive(screen.store.store.get(), {item}, kKey, true));
    QVERIFY(!screen.store->error());
    QVERIFY(!screen.current().attachment);
}

void ComposerViewModelTests::aPasteOrDropCanBeRemovedAndMadeAgain_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("a PNG copied in another program") << "clipboard bytes";
    QTest::newRow("an image copied inside Qt") << "clipboard image";
    QTest::newRow("a dropped file") << "drop";
}

void ComposerViewModelTests::aPasteOrDropCanBeRemovedAndMadeAgain() {
    QFETCH(QString, way);
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("截图.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
    file.close();

    Composer screen;
    for (int round = 0; round < 2; ++round) {
        if (way == u"drop") {
            QVERIFY(screen.opened);
            QVERIFY(screen.composer.drop({QUrl::fromLocalFile(path)}));
        } else {
            auto* data = new QMimeData;
            if (way == u"clipboard image")
                data->setImageData(image);
            else
                data->setData(QStringLiteral("image/png"), png);
            QGuiApplication::clipboard()->setMimeData(data);
            screen.composer.pasteImage();
        }
        QTRY_VERIFY(screen.current().attachment);
        QCOMPARE(QImage::fromData(screen.current().attachment->data).size(), image.size());
        screen.composer.removeAttachment();
        QVERIFY(!screen.current().attachment);
        QVERIFY(!screen.store->error());
    }
}

void ComposerViewModelTests::referenceLimits_data() {
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("added");
    QTest::addColumn<bool>("alert");
    QTest::newRow("room left") << 19 << 8 << false << true << false;
    QTest::newRow("twenty already") << 20 << 8 << false << false << true;
    QTest::newRow("256 units") << 0 << 256 << false << true << false;
    QTest::newRow("257 units") << 0 << 257 << false << false << true;
    QTest::newRow("a duplicate, even when full") << 20 << 8 << true << false << false;
}

void ComposerViewModelTests::referenceLimits() {
    QFETCH(int, present);
    QFETCH(int, nameLength);
    QFETCH(bool, duplicate);
    QFETCH(bool, added);
    QFETCH(bool, alert);
    Composer screen;
    screen.draft([&](Draft& draft) {
        for (int n = 0; n < present; ++n)
            draft.references.append(teamFile(QStringLiteral("f%1.md").arg(n)));
    });
    const TeamFile file =
        duplicate ? teamFile("f0.md") : teamFile(QString(nameLength - 3, u'文') + ".md");
    screen.composer.addReference(file);
    QCOMPARE(screen.current().references.size(), present + (added ? 1 : 0));
    QCOMPARE(screen.composer.failure(),
             alert ? QStringLiteral("最多引用 20 个文件，文件名不能超过 256 个字符。") : QString());
}

void ComposerViewModelTests::queueLabels_data() {
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("warning");
    QTest::newRow("waiting") << 0 << "3 条排队中" << false;
    QTest::newRow("one failed") << 1 << "排队 3 · 失败 1" << true;
}

void ComposerViewModelTests::queueLabels() {
    QFETCH(int, failed);
    QFETCH(QString, label);
    QFETCH(bool, warning);
    Composer screen(agentRoom("running"));
    QList<QueuedMessage> queue;
    for (int n = 0; n < 3; ++n) {
        QueuedMessage message;
        message.id = QStringLiteral("q%1").arg(n);
        message.waitingFor = runOf("running");
        message.text = QStringLiteral("第%1条").arg(n);
        if (n < failed)
            message.failedRoute = SendRoute::message();
        queue.append(message);
    }
    queue[2].extra = {{"filename", "附件.pdf"}};
    screen.store->setQueues({{kRoom, queue}});
    QCOMPARE(screen.composer.queueToggleText(), label);
    QCOMPARE(screen.composer.queueToggleWarning(), warning);
    QCOMPARE(screen.composer.queueHeight(), failed ? 160 : 150);
    const QList<QueuedMessageRow> rows = screen.composer.queueRows();
    QCOMPARE(rows.size(), 3);
    const QueuedMessageRow& second = rows.at(1);
    QCOMPARE(second.text, QStringLiteral("2. 第1条"));
    QCOMPARE(second.sendLabel, QStringLiteral("提前发送第2条排队消息"));
    QCOMPARE(second.removeLabel, QStringLiteral("移除第2条排队消息"));
    QCOMPARE(rows.at(2).file, QStringLiteral("附件.pdf"));
    if (failed) {
        const QueuedMessageRow& first = rows.at(0);
        QCOMPARE(first.sendText, QStringLiteral("重试"));
        QCOMPARE(first.state, QStringLiteral("发送失败，内容已保留。"));
    }
    screen.composer.removeQueued(QStringLiteral("q0"));
    QCOMPARE(screen.composer.queueRows().first().text, QStringLiteral("1. 第1条"));
}

void ComposerViewModelTests::uploadLine_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("text");
    QTest::newRow("under way") << 99 << "上传中 99%";
    QTest::newRow("all sent") << 100 << "等待服务器确认…";
}

void ComposerViewModelTests::uploadLine() {
    QFETCH(int, percent);
    QFETCH(QString, text);
    Composer screen;
    screen.draft([&](Draft& draft) {
        draft.attachment = picture();
        draft.uploadPercent = percent;
    });
    QVERIFY(screen.composer.uploadVisible());
    QCOMPARE(screen.composer.uploadText(), text);
    QVERIFY(!screen.composer.removeEnabled());
}

// The chip writes a size as the file rows of the sent message do.
void ComposerViewModelTests::attachmentSize_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes") << 44 << "44 字节";
    QTest::newRow("kilobytes") << 12'300 << "12 KB";
    QTest::newRow("megabytes") << 2'500'000 << "2.5 MB";
}

void ComposerViewModelTests::attachmentSize() {
    QFETCH(int, bytes);
    Composer screen;
    screen.draft([&](Draft& draft) {
        draft.attachment =
            Attachment{QUuid::createUuid(), "记录.txt", "text/plain", QByteArray(bytes, 'x'), {}};
    });
    QTEST(screen.composer.attachmentSize(), "text");
}

namespace {

//! A chat screen of another room beside the fixture's, with its composer.
struct OtherScreen {
    ChatViewModel chat;
    ComposerViewModel composer;
    quint64 derivations() const { return chat.derivations() + composer.derivations(); }
};

//! Room `id` with messages of its own.
ChatRoom otherRoom(const QString& id) {
    QList<MatrixEvent> events = messages(1, 3);
    for (MatrixEvent& event : events)
        event.room_id = id;
    ChatRoom chat = room(events);
    chat.id = id;
    return chat;
}

} // namespace

// Typing derives the typing screen's composer once; the other open screens, and the typing
// screen's own chat, derive nothing until their own draft changes.
void ComposerViewModelTests::aKeystrokeDerivesOnlyItsOwnComposer() {
    Composer screen;
    const QStringList others{QStringLiteral("!s:h"), QStringLiteral("!t:h")};
    screen.store->changeMatrix([&](MatrixState& state) {
        for (const QString& id : others)
            state.rooms.insert(id, otherRoom(id));
    });
    QList<Route> path = screen.store->path();
    for (const QString& id : others)
        path.append(Route::room({id, QStringLiteral("其他"), {}, {}, {}, false}));
    screen.store->setPath(path);
    std::array<OtherScreen, 2> open;
    for (int at = 0; at < 2; ++at) {
        open[at].chat.setStore(screen.store.store.get());
        open[at].chat.setPathIndex(at + 1);
        open[at].composer.setChat(&open[at].chat);
    }
    const quint64 chat = screen.chat.derivations();
    const quint64 composer = screen.composer.derivations();
    const std::array<quint64, 2> before{open[0].derivations(), open[1].derivations()};

    screen.composer.setText(QStringLiteral("你"));
    QCOMPARE(screen.composer.text(), QStringLiteral("你"));
    QCOMPARE(screen.composer.derivations(), composer + 1);
    QCOMPARE(screen.chat.derivations(), chat);
    QCOMPARE(open[0].derivations(), before[0]);
    QCOMPARE(open[1].derivations(), before[1]);

    // Another screen's keystroke is that screen's alone.
    const quint64 typing = open[1].composer.derivations();
    open[1].composer.setText(QStringLiteral("好"));
    QCOMPARE(open[1].composer.text(), QStringLiteral("好"));
    QCOMPARE(open[1].composer.derivations(), typing + 1);
    QCOMPARE(screen.composer.derivations(), composer + 1);
    QCOMPARE(screen.composer.text(), QStringLiteral("你"));
    QCOMPARE(open[0].derivations(), before[0]);
}

QTEST_MAIN(ComposerViewModelTests)
