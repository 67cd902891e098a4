#include "AppEndToEndTests.h"

#include "Shell/AppWindow.h"
#include "Support/StoreSupport.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

namespace {

const QString kManagerRoom = QStringLiteral("!manager-zhangwei:orvanta.local");

//! Finds, taps and types in the app's own window.
struct WindowDriver {
    AppWindow& view;

    //! Items made by loaders and repeaters hang in the visual tree, not always among children.
    static QQuickItem* find(QQuickItem* item, const QString& name) {
        if (!item || item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }
    QQuickItem* item(const QString& name) const { return find(view.rootObject(), name); }
    QString textOf(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }

    void tap(QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    }

    //! Replaces a field's text the way a person does: tap, select all, type.
    void type(const QString& name, const QString& text) {
        tap(item(name));
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Delete);
        for (const QChar character : text)
            QTest::keyClick(&view, character.toLatin1());
    }
};

} // namespace

void AppEndToEndTests::initTestCase() {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

void AppEndToEndTests::signsInAndFollowsTheManagersRoom() {
    TestDeployment deployment(QStringLiteral("demo.json"), {QStringLiteral("--test-control")});
    AppStore store(std::nullopt, std::make_unique<APIClient>(), std::make_unique<MemoryVault>(),
                   nullptr);
    AppWindow app(store);
    QVERIFY(app.loaded());
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    WindowDriver window{app};

    window.type(QStringLiteral("signIn.address"), deployment.address());
    window.type(QStringLiteral("signIn.username"), QStringLiteral("zhangwei"));
    window.type(QStringLiteral("signIn.password"), QStringLiteral("zhangwei-demo"));
    QQuickItem* submit = window.item(QStringLiteral("signIn.submit"));
    QTRY_VERIFY(submit->isEnabled());
    window.tap(submit);
    QTRY_VERIFY_WITH_TIMEOUT(store.signedIn(), 10000);
    QVERIFY(store.sceneActive());

    // The assistant list shows the default Manager's room once the account is connected.
    const QString row = QStringLiteral("home.room:") + kManagerRoom + QStringLiteral(".row");
    const auto managerName = [&] {
        const QList<RoomDestination> rooms = store.assistantRooms();
        const auto found = std::find_if(rooms.begin(), rooms.end(),
                                        [](const auto& room) { return room.id == kManagerRoom; });
        return found == rooms.end() ? QString() : found->name;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!managerName().isEmpty(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(window.textOf(row + QStringLiteral(".title")), managerName(), 10000);

    // A question makes the scripted Manager answer with one of its own, and the row follows.
    QVERIFY(awaitTask(store.send(kManagerRoom, QStringLiteral("有个问题"), std::nullopt,
                                 QUuid::createUuid().toString(QUuid::WithoutBraces), {})));
    QTRY_COMPARE_WITH_TIMEOUT(window.textOf(row + QStringLiteral(".summary")),
                              QStringLiteral("请回答下面的问题。"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(window.textOf(row + QStringLiteral(".pending")),
                              QStringLiteral("待处理 1"), 30000);
    store.setSceneActive(false);
}

QTEST_MAIN(AppEndToEndTests)
