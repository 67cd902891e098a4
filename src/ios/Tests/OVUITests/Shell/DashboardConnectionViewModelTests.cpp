/*
 * Checks the view model behind the Dashboard connection block: its texts, its button, its address
 * and the course of a verification. The table tests put a session into a TestStore, hand the store
 * to a fresh model and read the model back. The verification tests call verify(), which returns
 * while the attempt is still running, and wait for loading() to drop before they read the outcome.
 * Tests that need real answers start a TestDeployment and sign the store in with signInAs() first.
 */
#include "DashboardConnectionViewModelTests.h"

#include "Shell/DashboardConnectionViewModel.h"
#include "Support/StoreSupport.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kUser = QStringLiteral("@zhangwei:orvanta.local");
// The wording for a refused password, expected both from failureText() and after a real attempt
// against the deployment.
const QString kRefused = QStringLiteral("验证失败，请核对当前账号密码。");
// In milliseconds. The QTRY macros return as soon as their condition holds, so the long limit
// costs time only in a failing run.
constexpr int kWait = 20000;

enum class Access { SignedOut, NotHeld, Held };

// NotHeld and Held build the same session for kUser and differ only in setDashboard(), so a
// changed title or button can come from the dashboard access alone.
std::optional<AccountSession> sessionWith(Access access) {
    if (access == Access::SignedOut)
        return std::nullopt;
    AccountSession session = sessionFor(kUser);
    if (access == Access::Held)
        session.setDashboard(DashboardAccess{QUuid::createUuid(),
                                             QStringLiteral("ov_dash_sess=abc"),
                                             QStringLiteral("dashboard-token")});
    return session;
}

} // namespace

// QTest::addColumn and QFETCH look the column type up in Qt's meta-type system. The macro
// specialises a Qt template, so it stands at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Access)

void DashboardConnectionViewModelTests::titleAndButtonFollowTheAccess_data() {
    QTest::addColumn<Access>("access");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::newRow("signed out") << Access::SignedOut << false << "连接 Dashboard"
                                << "连接";
    QTest::newRow("signed out, expired") << Access::SignedOut << true << "连接 Dashboard"
                                         << "连接";
    QTest::newRow("not held") << Access::NotHeld << false << "连接 Dashboard"
                              << "连接";
    // The expired wording needs access that is held.
    QTest::newRow("not held, expired") << Access::NotHeld << true << "连接 Dashboard"
                                       << "连接";
    QTest::newRow("held") << Access::Held << false << "已配置 Dashboard"
                          << "重新验证";
    QTest::newRow("held, expired") << Access::Held << true << "Dashboard 登录已失效"
                                   << "重新验证";
}

void DashboardConnectionViewModelTests::titleAndButtonFollowTheAccess() {
    QFETCH(Access, access);
    QFETCH(bool, expired);
    TestStore store(sessionWith(access));
    DashboardConnectionViewModel model;
    model.setStore(store.store.get());
    model.setExpired(expired);
    // Compared with the access itself and not with a column: an expired login still counts as
    // configured, although its title says that it has lapsed.
    QCOMPARE(model.configured(), access == Access::Held);
    QTEST(model.title(), "title");
    QTEST(model.buttonText(), "button");
}

void DashboardConnectionViewModelTests::addressIsTheDashboardRoot_data() {
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QString>("address");
    QTest::newRow("host only") << "https://orvanta.example.com"
                               << "https://orvanta.example.com/dashboard/";
    // This address ends in a slash and the other two do not. Each must come out with exactly one
    // slash before "dashboard", and the path prefix must be kept.
    QTest::newRow("with a prefix") << "https://example.com/orvanta/"
                                   << "https://example.com/orvanta/dashboard/";
    QTest::newRow("local port") << "http://192.168.1.20:8080"
                                << "http://192.168.1.20:8080/dashboard/";
    QTest::newRow("signed out") << QString() << QString();
}

void DashboardConnectionViewModelTests::addressIsTheDashboardRoot() {
    QFETCH(QString, controller);
    // An empty controller column stands for signed out: the optional stays empty, so the address
    // has to be empty and addressVisible() false.
    std::optional<AccountSession> session;
    if (!controller.isEmpty())
        session = AccountSession(ServerAddress(QStringLiteral("https://matrix.example.com")),
                                 ServerAddress(controller), QStringLiteral("token"), kUser);
    TestStore store(session);
    DashboardConnectionViewModel model;
    model.setStore(store.store.get());
    QCOMPARE(model.addressVisible(), session.has_value());
    QTEST(model.address(), "address");
}

void DashboardConnectionViewModelTests::buttonNeedsAPasswordAndNoVerification_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << QString() << false;
    // Spaces are a password like any other; the button asks only whether the text is empty and
    // does not trim it.
    QTest::newRow("only spaces") << "   " << true;
    QTest::newRow("typed") << "zhangwei-demo" << true;
}

void DashboardConnectionViewModelTests::buttonNeedsAPasswordAndNoVerification() {
    QFETCH(QString, password);
    // Nothing listens on port 9, so a started verification waits for the refusal.
    TestStore store(sessionWith(Access::NotHeld));
    DashboardConnectionViewModel model;
    model.setStore(store.store.get());
    model.setPassword(password);
    QTEST(model.buttonEnabled(), "enabled");
    QVERIFY(!model.loading());
    // Called for the empty password too: the model itself must refuse to start, without relying on
    // a disabled button to keep the call away.
    model.verify();
    if (password.isEmpty()) {
        QVERIFY(!model.loading());
        return;
    }
    QVERIFY(model.loading());
    QCOMPARE(model.buttonText(), QStringLiteral("验证中…"));
    QVERIFY(!model.buttonEnabled());
    // The typed text stays while the attempt runs. It is emptied when the attempt ends, which
    // failedAttemptEmptiesThePassword() checks.
    QCOMPARE(model.password(), password);
    QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), kWait);
}

void DashboardConnectionViewModelTests::failureTexts_data() {
    // An exception_ptr lets one column carry both APIError and TransportError, and failureText()
    // has to tell them apart.
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused password")
        << std::make_exception_ptr(APIError::http(401, QStringLiteral("Unauthorized"))) << kRefused;
    // Only the 401 is reworded as a wrong password. A 403 keeps the description of its own error,
    // because retyping the password would not help.
    const APIError forbidden = APIError::http(403, QStringLiteral("无权访问"));
    QTest::newRow("forbidden") << std::make_exception_ptr(forbidden) << forbidden.description();
    QTest::newRow("invalid response") << std::make_exception_ptr(APIError::invalidResponse())
                                      << APIError::invalidResponse().description();
    QTest::newRow("network") << std::make_exception_ptr(
                                    TransportError(QNetworkReply::ConnectionRefusedError,
                                                   QStringLiteral("Connection refused")))
                             << "暂时无法连接服务器，请检查服务地址和网络。";
}

void DashboardConnectionViewModelTests::failureTexts() {
    QFETCH(std::exception_ptr, error);
    QTEST(DashboardConnectionViewModel::failureText(error), "text");
}

void DashboardConnectionViewModelTests::failedAttemptEmptiesThePassword() {
    // Without a session the store refuses at once, with its own error.
    TestStore store(std::nullopt);
    DashboardConnectionViewModel model;
    model.setStore(store.store.get());
    model.setPassword(QStringLiteral("secret"));
    model.verify();
    QTRY_VERIFY(!model.loading());
    QCOMPARE(model.password(), QString());
    QVERIFY(model.failureVisible());
    QCOMPARE(model.failure(), APIError::invalidResponse().description());
    // The emptied password switches the button off again, so a new attempt needs new typing.
    QVERIFY(!model.buttonEnabled());
}

void DashboardConnectionViewModelTests::wrongPasswordIsNamedAndEmptied() {
    TestDeployment deployment("demo.json");
    TestStore store(std::nullopt);
    // Signing in first gives the store a session, so the failure below comes from the password
    // check and not from a missing session.
    QVERIFY(signInAs(*store.store, deployment, QStringLiteral("zhangwei")));
    DashboardConnectionViewModel model;
    model.setStore(store.store.get());
    model.setPassword(QStringLiteral("not-the-password"));
    model.verify();
    QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), kWait);
    QCOMPARE(model.failure(), kRefused);
    QCOMPARE(model.password(), QString());
    QVERIFY(!model.configured());
    QCOMPARE(model.title(), QStringLiteral("连接 Dashboard"));
}

void DashboardConnectionViewModelTests::connectsAgainstTheDeployment() {
    TestDeployment deployment("demo.json");
    TestStore store(std::nullopt);
    QVERIFY(signInAs(*store.store, deployment, QStringLiteral("zhangwei")));
    DashboardConnectionViewModel model;
    model.setStore(store.store.get());
    QCOMPARE(model.address(), deployment.address() + QStringLiteral("/dashboard/"));
    // A failure of an earlier attempt is cleared by the next one.
    model.setPassword(QStringLiteral("wrong"));
    model.verify();
    QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), kWait);
    QVERIFY(model.failureVisible());

    model.setPassword(QStringLiteral("zhangwei-demo"));
    QSignalSpy changes(&model, &DashboardConnectionViewModel::changed);
    model.verify();
    // Read before the event loop runs again: the old failure goes when the new attempt starts, not
    // when it ends.
    QVERIFY(!model.failureVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), kWait);
    QVERIFY2(!model.failureVisible(), qPrintable(model.failure()));
    QVERIFY(model.configured());
    QVERIFY(store->session()->dashboard().has_value());
    QCOMPARE(model.title(), QStringLiteral("已配置 Dashboard"));
    QCOMPARE(model.buttonText(), QStringLiteral("重新验证"));
    QCOMPARE(model.password(), QString());
    // Success empties the password as well, so the button is disabled although it now offers to
    // verify again.
    QVERIFY(!model.buttonEnabled());
    // The session kept in the vault must carry the same dashboard id as the live one; access held
    // only in memory would fail here.
    QCOMPARE(store.vault->stored->dashboardID(), store->session()->dashboardID());
}

void DashboardConnectionViewModelTests::verificationOutlivesTheBlock() {
    TestDeployment deployment("demo.json");
    TestStore store(std::nullopt);
    QVERIFY(signInAs(*store.store, deployment, QStringLiteral("zhangwei")));
    auto model = std::make_unique<DashboardConnectionViewModel>();
    model->setStore(store.store.get());
    model->setPassword(QStringLiteral("zhangwei-demo"));
    model->verify();
    // The model goes away while its attempt is running. The result must still reach the store's
    // session, and the end of the attempt must not touch the destroyed model.
    model.reset();
    QTRY_VERIFY_WITH_TIMEOUT(store->session()->dashboard().has_value(), kWait);
}

QTEST_GUILESS_MAIN(DashboardConnectionViewModelTests)
