/*
 * Checks an InviteRowViewModel against an AppStore: invites, inviters and invite errors go in, and
 * the row's texts and button state come out. The first two tests write that state directly, the
 * third answers an invitation against a loopback server that fails, and the last one joins a room
 * on a test deployment. The model needs both a store and a room id, and the tests set them in
 * either order.
 */
#include "InviteRowViewModelTests.h"

#include "LoopbackServer.h"
#include "MatrixTestSession.h"
#include "Shell/InviteRowViewModel.h"
#include "Support/StoreSupport.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kRoom = QStringLiteral("!invite:h");
// Entries under this second room must never reach the row for kRoom.
const QString kOther = QStringLiteral("!other:h");
using Texts = QMap<QString, QString>;

// Both maps are replaced whole within one store change, which is why followsTheStore can expect a
// single announcement.
void invite(AppStore& store, const Texts& names, const Texts& inviters) {
    store.changeMatrix([&](MatrixState& matrix) {
        matrix.invites = names;
        matrix.inviters = inviters;
    });
}

// Only paths containing "/join/" count, each adding 1, so other requests to the server do not
// disturb the total.
int joins(const LoopbackServer& server) {
    int count = 0;
    for (const RecordedRequest& request : server.requests())
        count += request.path().contains("/join/");
    return count;
}

} // namespace

void InviteRowViewModelTests::showsTheInvitation_data() {
    QTest::addColumn<Texts>("names");
    QTest::addColumn<Texts>("inviters");
    QTest::addColumn<Texts>("errors");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("inviter");
    QTest::addColumn<bool>("errorVisible");
    QTest::addColumn<QString>("error");

    const Texts named{{kRoom, "设计评审"}};
    const Texts lina{{kRoom, "@lina:h"}};
    QTest::newRow("name and inviter") << named << lina << Texts() << "设计评审"
                                      << "邀请人 @lina:h" << false << QString();
    // The inviter is still known for this room, which shows that the title falls back to the id
    // independently of the inviter text.
    QTest::newRow("no name: the room id") << Texts{{kOther, "别的房间"}} << lina << Texts() << kRoom
                                          << "邀请人 @lina:h" << false << QString();
    QTest::newRow("no inviter") << named << Texts{{kOther, "@lina:h"}} << Texts() << "设计评审"
                                << "邀请人信息不可用" << false << QString();
    QTest::newRow("failed answer")
        << named << lina << Texts{{kRoom, "网络连接已中断。"}} << "设计评审"
        << "邀请人 @lina:h" << true << "网络连接已中断。";
    QTest::newRow("another room's failure")
        << named << lina << Texts{{kOther, "服务响应超时。"}} << "设计评审"
        << "邀请人 @lina:h" << false << QString();
}

void InviteRowViewModelTests::showsTheInvitation() {
    QFETCH(Texts, names);
    QFETCH(Texts, inviters);
    QFETCH(Texts, errors);
    TestStore store(sessionFor("@me:h"));
    invite(*store.store, names, inviters);
    store->setInviteErrors(errors);
    InviteRowViewModel model;
    model.setStore(store.store.get());
    model.setRoomID(kRoom);
    // QTEST compares with the named column of the current table row, so these four columns need no
    // QFETCH.
    QTEST(model.title(), "title");
    QTEST(model.inviterText(), "inviter");
    QTEST(model.errorVisible(), "errorVisible");
    QTEST(model.errorText(), "error");
    // A stored failure alone does not block the row; the buttons depend on an answer being under
    // way.
    QVERIFY(!model.responding());
    QVERIFY(model.buttonsEnabled());
}

void InviteRowViewModelTests::followsTheStore() {
    TestStore store(sessionFor("@me:h"));
    InviteRowViewModel model;
    model.setRoomID(kRoom);
    model.setStore(store.store.get());
    // The spy comes after both setters, so their own announcements are not counted.
    QSignalSpy changes(&model, &InviteRowViewModel::changed);
    invite(*store.store, {{kRoom, "设计评审"}}, {{kRoom, "@lina:h"}});
    QCOMPARE(changes.count(), 1);
    QCOMPARE(model.title(), QStringLiteral("设计评审"));
    store->setInviteErrors({{kRoom, "服务响应超时。"}});
    QCOMPARE(model.errorText(), QStringLiteral("服务响应超时。"));
    QCOMPARE(changes.count(), 2);
    // A store change that leaves this row as it is announces nothing.
    store->setInviteErrors({{kRoom, "服务响应超时。"}, {kOther, "网络连接已中断。"}});
    QCOMPARE(changes.count(), 2);
    store->setInviteErrors({});
    QVERIFY(!model.errorVisible());
}

void InviteRowViewModelTests::answeringDisablesTheButtonsUntilItFails() {
    LoopbackServer server;
    // The join gets a server error, so the answer ends in failure and the invitation stays.
    server.reply({500, {}, R"({"errcode":"M_UNKNOWN","error":"boom"})"});
    TestStore store(loopbackSession(server.address()));
    invite(*store.store, {{kRoom, "设计评审"}}, {{kRoom, "@lina:h"}});
    // An older failure is planted so that its disappearance can be observed once accept() begins.
    store->setInviteErrors({{kRoom, "网络连接已中断。"}});
    InviteRowViewModel model;
    model.setStore(store.store.get());
    model.setRoomID(kRoom);
    model.accept();
    // This holds as soon as accept() returns, before the event loop has run, so a quick second tap
    // already finds the buttons disabled.
    QVERIFY(model.responding());
    QVERIFY(!model.buttonsEnabled());
    // The store clears the old failure when the answer starts.
    QVERIFY(!model.errorVisible());
    // The first answer is still in flight, so this second accept() sends nothing: the join count
    // below remains 1.
    model.accept();
    model.decline();
    QTRY_VERIFY(!model.responding());
    QCOMPARE(joins(server), 1);
    QVERIFY(model.buttonsEnabled());
    QVERIFY(model.errorVisible());
    QCOMPARE(model.errorText(), store->inviteErrors().value(kRoom));
    // Two empty strings would pass the comparison above, so the text is also required to say
    // something.
    QVERIFY(!model.errorText().isEmpty());
    QCOMPARE(model.title(), QStringLiteral("设计评审"));
    // The buttons work again after the failure.
    model.accept();
    QVERIFY(model.responding());
    QTRY_VERIFY(!model.responding());
    // The total covers both rounds: one join from the first and one from the retry.
    QCOMPARE(joins(server), 2);
}

void InviteRowViewModelTests::acceptsAnInjectedInvitation() {
    const QString user = QStringLiteral("@zhangwei:orvanta.local");
    const QString room = QStringLiteral("!manager-lina:orvanta.local");
    TestDeployment deployment("demo.json", {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signInAs(*store.store, deployment, "zhangwei"));
    // Declared after the store it works on, so it is destroyed first.
    SyncRun run(*store.store);
    // The invitation is injected only once a first sync has left its token, so it has to arrive
    // through a later sync.
    QTRY_VERIFY_WITH_TIMEOUT(store->matrix().nextBatch.has_value(), 20000);
    injectInvite(deployment, room, "@lina:orvanta.local", user);
    InviteRowViewModel model;
    model.setStore(store.store.get());
    model.setRoomID(room);
    // Until the invitation has synced there is no inviter to show, so this text marks its arrival
    // and must precede accept().
    QTRY_COMPARE_WITH_TIMEOUT(model.inviterText(), QStringLiteral("邀请人 @lina:orvanta.local"),
                              20000);
    model.accept();
    QVERIFY(model.responding());
    QTRY_VERIFY_WITH_TIMEOUT(!model.responding(), 20000);
    // These checks do not wait: by the time responding() turns false, the invitation must be gone,
    // the room joined and the path extended with it.
    QVERIFY(!store->matrix().invites.contains(room));
    QVERIFY(store->inviteErrors().isEmpty());
    QVERIFY(!model.errorVisible());
    QVERIFY(store->matrix().rooms.contains(room));
    QCOMPARE(store->path().size(), 1);
    QCOMPARE(store->path().first().destination()->id, room);
}

QTEST_GUILESS_MAIN(InviteRowViewModelTests)
