#include "ManagerInputsTests.h"

#include "Chat/ChatViewModel.h"
#include "Chat/ManagerChatContext.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"
#include "Tools/ReminderForm.h"
#include "Tools/SecureInputCardViewModel.h"
#include "Tools/SquadMenuViewModel.h"
#include "JSON/APIError.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

void ManagerInputsTests::reminderSeconds_data() {
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<qint64>("seconds"); // -1: refused
    QTest::newRow("comma") << u"1,5"_s << qint64(90);
    QTest::newRow("lower bound") << u"0.5"_s << qint64(30);
    QTest::newRow("upper bound") << u"525600"_s << qint64(525600 * 60);
    QTest::newRow("rounds down") << u"0.50833"_s << qint64(30);
    QTest::newRow("rounds up") << u"0.5125"_s << qint64(31);
    QTest::newRow("half away from zero") << u"0.575"_s << qint64(35);
    QTest::newRow("exponent") << u"1e1"_s << qint64(600);
    QTest::newRow("below") << u"0.4"_s << qint64(-1);
    QTest::newRow("above") << u"525600.1"_s << qint64(-1);
    QTest::newRow("letters") << u"abc"_s << qint64(-1);
    QTest::newRow("leading space") << u" 5"_s << qint64(-1);
    QTest::newRow("trailing space") << u"5 "_s << qint64(-1);
    QTest::newRow("empty") << QString() << qint64(-1);
    QTest::newRow("inf") << u"inf"_s << qint64(-1);
    QTest::newRow("nan") << u"nan"_s << qint64(-1);
    QTest::newRow("hex") << u"0x10"_s << qint64(-1);
    QTest::newRow("plus sign") << u"+5"_s << qint64(-1);
    QTest::newRow("full-width digits") << u"５"_s << qint64(-1);
}

void ManagerInputsTests::reminderSeconds() {
    QFETCH(QString, minutes);
    QFETCH(qint64, seconds);
    const std::optional<qint64> read = ReminderForm::seconds(minutes);
    QCOMPARE(read.value_or(-1), seconds);
}

void ManagerInputsTests::reminderMinutesText_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("ninety seconds") << qint64(90) << u"1.5"_s;
    QTest::newRow("hundred seconds") << qint64(100) << u"1.6666666666666667"_s;
    QTest::newRow("half an hour") << qint64(1800) << u"30"_s;
}

void ManagerInputsTests::reminderMinutesText() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(ReminderForm::minutesText(seconds), text);
}

void ManagerInputsTests::secureFailures_data() {
    QTest::addColumn<int>("status"); // 0: a transport failure
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expired");
    QTest::newRow("400") << 400 << u"凭证校验失败，请检查输入。"_s << false;
    QTest::newRow("401") << 401 << u"当前账号无权处理此请求。"_s << false;
    QTest::newRow("403") << 403 << u"当前账号无权处理此请求。"_s << false;
    QTest::newRow("410") << 410 << u"请求已过期，请让 Manager 重新发起。"_s << true;
    QTest::newRow("500") << 500 << u"暂时无法确认请求状态。"_s << false;
    QTest::newRow("invalid reply") << 0 << u"暂时无法确认请求状态。"_s << false;
}

void ManagerInputsTests::secureFailures() {
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, expired);
    const std::exception_ptr failure = std::make_exception_ptr(
        status ? APIError::http(status, u"x"_s) : APIError::invalidResponse());
    bool set = false;
    QCOMPARE(SecureInputCardViewModel::failureText(failure, &set), text);
    QCOMPARE(set, expired);
}

void ManagerInputsTests::markersOnlyAtTheFirstMessage() {
    const QString id = u"0123456789abcdef0123456789abcdef"_s;
    const auto from = [&](const QString& event, qint64 ts, const QString& sender) {
        MatrixEvent message = rooms::message(event, ts, sender);
        message.content = {{"msgtype", "m.text"},
                           {"body", "请提供凭证。\n\n[secure_input:" + id + "]"}};
        return message;
    };
    const ChatRoom chat =
        rooms::room({from(u"$1"_s, 1000, rooms::kPeer), from(u"$2"_s, 2000, rooms::kAgent),
                     from(u"$3"_s, 3000, rooms::kAgent)});
    ManagerChatContext context{sessionFor(rooms::kMe), rooms::kRoom, rooms::kAgent, nullptr, {}};
    const QMap<QString, SecureInputMarker> markers = context.markers(chat.timeline());
    QCOMPARE(markers.keys(), QStringList{u"$2"_s});
    QCOMPARE(markers.value(u"$2"_s).id, id);
    QCOMPARE(SecureInputCardViewModel::receiptTransaction(id),
             u"secure-input-"_s + id + u"-receipt"_s);
}

void ManagerInputsTests::aSecureRequestShowsItsMessageThenItsCard_data() {
    const QString marker = u"[secure_input:0123456789abcdef0123456789abcdef]"_s;
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("card");
    QTest::addColumn<RowKind::Content>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("the Manager's request")
        << rooms::kAgent
        << u"为完成配置，请提供密钥。\n\n"_s + marker + u"\n\n安全输入请求\n用于连接模型服务。"_s
        << true << RowKind::Content::AgentText << u"为完成配置，请提供密钥。"_s;
    QTest::newRow("the marker alone")
        << rooms::kAgent << marker << true << RowKind::Content::NoContent << QString();
    QTest::newRow("another person's marker")
        << rooms::kPeer << u"看：\n\n"_s + marker << false << RowKind::Content::PersonText
        << u"看：\n\n"_s + marker;
}

void ManagerInputsTests::aSecureRequestShowsItsMessageThenItsCard() {
    QFETCH(QString, sender);
    QFETCH(QString, body);
    QFETCH(bool, card);
    QFETCH(RowKind::Content, kind);
    QFETCH(QString, text);
    TestStore store{sessionFor(rooms::kMe)};
    Assistant manager;
    manager.name = u"default"_s;
    manager.matrixUserID = rooms::kAgent;
    manager.roomID = rooms::kRoom;
    store->setProfile(Profile{u"我"_s, 1, std::nullopt});
    store->setManagers({manager});
    MatrixEvent request = rooms::message(u"$request"_s, 1000, sender);
    request.content = {{"msgtype", "m.text"}, {"body", body}};
    // A reply that quotes the request shows its message, never the marker.
    MatrixEvent reply = rooms::message(u"$reply"_s, 2000, rooms::kMe);
    reply.content = {
        {"msgtype", "m.text"},
        {"body", "好的"},
        {"m.relates_to", JSONObject{{"m.in_reply_to", JSONObject{{"event_id", "$request"}}}}}};
    rooms::put(*store.store, rooms::room({request, reply}));
    store->openRoom(rooms::kRoom);
    ChatViewModel chat;
    chat.setStore(store.store.get());
    chat.setPathIndex(0);
    const QList<TimelineRow>& rows = chat.timeline()->rows();
    QCOMPARE(rows.size(), 2);
    const TimelineRow& shown = rows.last();
    QCOMPARE(shown.messageID, u"$request"_s);
    QCOMPARE(shown.secureInput, card);
    QCOMPARE(shown.contentKind, kind);
    QCOMPARE(shown.text, text);
    QVERIFY(rows.first().quoteVisible);
    QVERIFY(!rows.first().quoteText.contains(u"secure_input"_s));
}

namespace {

SquadTemplate squad(const QString& id, const QString& version) {
    SquadTemplate value;
    value.id = id;
    value.version = version;
    value.title = u"辩论小队"_s;
    value.submitLabel = u"部署"_s;
    value.name = u"debate"_s;
    value.fields = {{u"name"_s, u"团队名称"_s, {}}};
    value.agents = {
        {u"pro"_s, u"正方"_s, u"debate-squad-pro"_s, u"v1/debate-squad-pro/SKILL.md"_s}};
    return value;
}

//! The default Manager's private chat of a signed-in store whose controller refuses connections.
struct ManagerChat {
    TestStore store{sessionFor(rooms::kMe)};
    ChatViewModel chat;
    SquadMenuViewModel menu;

    ManagerChat() {
        // The catalogue of a refusing address loads nothing, at once.
        QSettings(u"Orvanta"_s, u"OrvantaMobile"_s)
            .setValue(SquadCatalog::settingsKey(), u"http://127.0.0.1:9/skills/"_s);
        Assistant manager;
        manager.name = u"default"_s;
        manager.matrixUserID = rooms::kAgent;
        manager.roomID = rooms::kRoom;
        store->setProfile(Profile{u"我"_s, 1, std::nullopt});
        store->setManagers({manager});
        rooms::put(*store.store, rooms::room({rooms::message(u"$1"_s, 1000)}));
        store->openRoom(rooms::kRoom);
        chat.setStore(store.store.get());
        chat.setPathIndex(0);
        menu.setStore(store.store.get());
        QSignalSpy loaded(&menu, &SquadMenuViewModel::changed);
        menu.setChat(&chat);
        // The chat's own catalogue load ends (empty) before the test's templates come in.
        if (!QTest::qWaitFor([&] { return loaded.count() > 1; }, 20000))
            qFatal("the catalogue load did not end");
        menu.setTemplates(
            {squad(u"debate-squad"_s, u"1.0.0"_s), squad(u"debate-squad"_s, u"1.1.0"_s)});
    }
};

} // namespace

void ManagerInputsTests::reminderSectionFollowsTheStore() {
    TestStore store{sessionFor(rooms::kMe)};
    store->setProfile(Profile{u"我"_s, 1, std::nullopt});
    rooms::put(*store.store, rooms::room({rooms::message(u"$1"_s, 1000)}));
    ChatViewModel chat;
    ReminderForm form;
    form.setStore(store.store.get());
    form.setChat(&chat);
    QVERIFY(!form.available());
    // The chat screen takes its room after the section exists; no Manager has it yet.
    store->openRoom(rooms::kRoom);
    chat.setStore(store.store.get());
    chat.setPathIndex(0);
    QVERIFY(!form.available());
    QSignalSpy changed(&form, &ReminderForm::availableChanged);
    // The section reads the settings each time the room becomes available, so nothing else
    // announces availability (the read itself would otherwise start the next read).
    QSignalSpy others(&form, &ReminderForm::changed);
    Assistant manager;
    manager.name = u"default"_s;
    manager.matrixUserID = rooms::kAgent;
    manager.roomID = rooms::kRoom;
    store->setManagers({manager});
    QVERIFY(form.available());
    QCOMPARE(changed.count(), 1);
    // A sync that leaves the room an assistant room does not redraw the section.
    rooms::put(*store.store,
               rooms::room({rooms::message(u"$1"_s, 1000), rooms::message(u"$2"_s, 2000)}));
    QCOMPARE(changed.count(), 1);
    awaitTask(form.update(false));
    QCOMPARE(changed.count(), 1);
    QVERIFY(others.count() > 0);
    store->setManagers({});
    QVERIFY(!form.available());
    QCOMPARE(changed.count(), 2);
}

void ManagerInputsTests::squadListHeight_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("height");
    QTest::newRow("two") << 2 << 96.0;
    QTest::newRow("seven") << 7 << 316.0;
    QTest::newRow("eight scrolls") << 8 << 320.0;
}

void ManagerInputsTests::squadListHeight() {
    QFETCH(int, count);
    QFETCH(double, height);
    QCOMPARE(SquadMenuViewModel::listHeight(count), height);
}

void ManagerInputsTests::squadDraftIsKeptPerTemplate() {
    ManagerChat c;
    QVERIFY(c.menu.shown());
    c.menu.open(0);
    QCOMPARE(c.menu.draft().name, u"debate"_s);
    c.menu.edit(u"name"_s, u"arena"_s);
    const QUuid request = c.menu.draft().request;
    QCOMPARE(c.menu.roles().first().line, u"arena-pro · debate-squad-pro"_s);
    c.menu.closeForm();
    c.menu.open(0);
    QCOMPARE(c.menu.draft().name, u"arena"_s);
    QCOMPARE(c.menu.draft().request, request);
    // Another version of the same template is another template.
    c.menu.open(1);
    QCOMPARE(c.menu.draft().name, u"debate"_s);
    QVERIFY(c.menu.draft().request != request);
}

void ManagerInputsTests::squadFormStates() {
    ManagerChat c;
    c.menu.open(0);
    // Invalid: nothing is sent.
    c.menu.edit(u"name"_s, u"Bad Name"_s);
    c.menu.submit();
    QVERIFY(!c.menu.sending());
    QCOMPARE(c.menu.errorText(), u"请检查小队标识、仓库格式和模型。"_s);
    // An edit clears it; a send that cannot reach the controller stays unconfirmed.
    c.menu.edit(u"name"_s, u"arena"_s);
    QVERIFY(c.menu.errorText().isEmpty());
    const QUuid request = c.menu.draft().request;
    c.menu.submit();
    QVERIFY(c.menu.sending());
    c.menu.submit();
    QTRY_VERIFY_WITH_TIMEOUT(!c.menu.sending(), 20000);
    QCOMPARE(c.menu.errorText(), u"发送结果未确认。请先查看私聊，再用同一请求重试。"_s);
    QCOMPARE(c.menu.submitLabel(), u"以同一请求重试"_s);
    QCOMPARE(c.menu.draft().request, request);
    QVERIFY(c.menu.formOpen());
    QVERIFY(!c.menu.sent());
    // A refusal keeps the retry label; an edit gives a new request and the template's label.
    bool uncertain = false;
    QCOMPARE(SquadMenuViewModel::failureText(std::make_exception_ptr(APIError::http(403, u"x"_s)),
                                             &uncertain),
             u"默认 Manager 未就绪、会话已失效或当前账号无权发送。"_s);
    QVERIFY(!uncertain);
    c.menu.edit(u"name"_s, u"arena2"_s);
    QCOMPARE(c.menu.submitLabel(), u"部署"_s);
    QVERIFY(c.menu.draft().request != request);
}

QTEST_GUILESS_MAIN(ManagerInputsTests)
