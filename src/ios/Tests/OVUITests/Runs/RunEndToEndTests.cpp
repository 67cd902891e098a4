#include "RunEndToEndTests.h"

#include "Shell/AppWindow.h"
#include "Support/SignedInApp.h"
#include "Support/StoreSupport.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickStyle>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

using namespace Qt::StringLiterals;

namespace {

const QString kManagerRoom = QStringLiteral("!manager-zhangwei:orvanta.local");

//! The shown item of that name: a bubble keeps the views of its other kinds hidden.
QQuickItem* shown(QQuickItem* item, const QString& name) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = shown(child, name))
            return found;
    return nullptr;
}

QString accessible(QQuickItem* item, const QString& property) {
    return item
               ? QQmlProperty(item, u"Accessible."_s + property, qmlContext(item)).read().toString()
               : QString();
}

} // namespace

void RunEndToEndTests::initTestCase() {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

void RunEndToEndTests::aScriptedRunStreamsIntoTheBubble() {
    TestDeployment deployment(QStringLiteral("demo.json"));
    SignedInApp demo;
    demo.signIn(deployment.address());
    if (QTest::currentTestFailed())
        return;
    AppStore& store = demo.store;
    WindowDriver& window = demo.driver;
    AppWindow& app = demo.window;
    const QString row = QStringLiteral("home.room:") + kManagerRoom + QStringLiteral(".row.button");
    QTRY_VERIFY_WITH_TIMEOUT(window.item(row) != nullptr, 30000);
    window.tap(window.item(row));
    QTRY_VERIFY_WITH_TIMEOUT(window.item(QStringLiteral("chat.heading")) != nullptr, 10000);

    // The scripted Manager answers with a run whose call is still running.
    QVERIFY(awaitTask(store.send(kManagerRoom, QStringLiteral("登录改版进展如何？"), std::nullopt,
                                 newTransactionID(), {})));
    const auto item = [&](const QString& name) { return shown(app.rootObject(), name); };
    // A bound, not a timing: a loaded machine may take long to stream the run in.
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("chat.process")) != nullptr, 45000);
    window.tap(item(QStringLiteral("chat.process")));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("chat.tool")) != nullptr, 10000);
    // The opened timeline shows the call the agent is making.
    const QString tool = accessible(item(u"chat.tool"_s), u"name"_s);
    QVERIFY2(tool.contains(u"list_tasks"_s), qPrintable(tool));
    QCOMPARE(accessible(item(u"chat.process"_s), u"description"_s), u"已展开"_s);
    store.setSceneActive(false);
}

QTEST_MAIN(RunEndToEndTests)
