/*
 * Tests the sign-in form's model: address checks, error lines, QR code scans, the certificate
 * trust prompt and the sign-in itself. Most tests set fields on the model and read back what the
 * form would show; those involving errors or sessions attach an AppStore, which holds the login
 * issue and the banner text. Trust prompts run as a task that stays open until resolveTrust is
 * called or the model is destroyed. The last two tests sign in against a TestDeployment and wait
 * on the event loop. All tests share one settings store, which init() empties before each run.
 */
#include "SignInViewModelTests.h"

#include "Shell/SignInViewModel.h"
#include "Support/StoreSupport.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// A SHA-256 value is 32 bytes, or 64 hex digits, hence the length. The two values differ in every
// position, so mixing them up cannot go unnoticed.
const QString kFingerprint = QString(64, u'A');
const QString kOtherFingerprint = QString(64, u'B');
const QString kScanned = QStringLiteral("https://192.168.1.20:8443");

// Opens the same storage as the form's model; the two names must match the model's, or the tests
// would read and clear the wrong settings. QSettings cannot be copied, and returning it this way
// works because the object is built directly in the caller.
QSettings defaults() {
    return QSettings(QStringLiteral("Orvanta"), QStringLiteral("OrvantaMobile"));
}

// The presented root is kFingerprint in both cases; only a changed root carries a second
// fingerprint beside it.
LocalTrustPrompt prompt(bool changed) {
    return {QStringLiteral("https://192.168.1.20:8443"), kFingerprint, changed,
            changed ? std::optional<QString>(kOtherFingerprint) : std::nullopt};
}

// Builds the text of a QR code: the address, followed by "#ov-ca-sha256=" and the fingerprint if
// there is one. Without a fingerprint the result is the bare address.
QString code(const std::optional<QString>& fingerprint, const QString& address = kScanned) {
    return fingerprint ? address + QStringLiteral("#ov-ca-sha256=") + *fingerprint : address;
}

using OptionalText = std::optional<QString>;

} // namespace

// Runs once, before the first init(), so QStandardPaths already points to its test locations when
// the settings are first opened.
void SignInViewModelTests::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

// Qt Test calls this before each test and each data row. Without it, an address remembered by one
// sign-in would prefill the form in the next test and break the check that nothing was stored.
void SignInViewModelTests::init() {
    defaults().clear();
}

void SignInViewModelTests::buttonNeedsAddressAccountAndPassword_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    const QString address = QStringLiteral("https://orvanta.example.com");
    QTest::newRow("all set") << address << "zhangwei"
                             << "secret" << true;
    QTest::newRow("empty address") << ""
                                   << "zhangwei"
                                   << "secret" << false;
    QTest::newRow("invalid address") << "orvanta example"
                                     << "zhangwei"
                                     << "secret" << false;
    // An account name made only of white space counts as empty.
    QTest::newRow("blank account") << address << " \n\t"
                                   << "secret" << false;
    QTest::newRow("no password") << address << "zhangwei"
                                 << "" << false;
    // Unlike the account name, the password is taken literally, so a single blank is a password
    // and enables the button.
    QTest::newRow("one-blank password") << address << "zhangwei"
                                        << " " << true;
    QTest::newRow("http address") << "http://127.0.0.1:8008"
                                  << "zhangwei"
                                  << "x" << true;
}

void SignInViewModelTests::buttonNeedsAddressAccountAndPassword() {
    QFETCH(QString, address);
    QFETCH(QString, username);
    QFETCH(QString, password);
    TestStore store(std::nullopt);
    SignInViewModel model;
    model.setStore(store.store.get());
    // Checked before anything is typed: a store without a session and an empty form leave the
    // button off.
    QVERIFY(!model.signInEnabled());
    model.setWorkspace(address);
    model.setUsername(username);
    model.setPassword(password);
    QTEST(model.signInEnabled(), "enabled");
    QCOMPARE(model.buttonText(), QStringLiteral("进入工作区"));
}

void SignInViewModelTests::addressMessageAndPlainHTTPWarning_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<bool>("warning");
    QTest::newRow("empty") << "" << false << false;
    // Blanks are something typed and therefore an invalid address, while a truly empty field shows
    // no message, so a fresh form does not open with a complaint.
    QTest::newRow("blanks only") << "   " << true << false;
    QTest::newRow("https") << "https://orvanta.example.com" << false << false;
    QTest::newRow("http") << "http://192.168.1.20:8008" << false << true;
    // The scheme is compared without regard to case, otherwise an upper-case HTTP address would
    // lose its warning.
    QTest::newRow("HTTP upper case") << "HTTP://192.168.1.20:8008" << false << true;
    QTest::newRow("no scheme") << "orvanta.example.com" << true << false;
    // A query makes the address invalid, even though the URL itself is well formed.
    QTest::newRow("with query") << "https://orvanta.example.com/?a=1" << true << false;
}

void SignInViewModelTests::addressMessageAndPlainHTTPWarning() {
    QFETCH(QString, address);
    QFETCH(bool, invalid);
    // No store is attached: the address message and the warning depend on the typed text alone.
    SignInViewModel model;
    model.setWorkspace(address);
    QCOMPARE(model.addressMessage(),
             invalid ? QStringLiteral("请输入有效的 HTTP 或 HTTPS 地址，检查主机名和端口。")
                     : QString());
    QTEST(model.httpWarningVisible(), "warning");
}

void SignInViewModelTests::addressStartsFromTheRememberedDefault() {
    // The value has to be stored before the model is created, because the field is already filled
    // when the constructor returns. It comes back exactly as stored, trailing slash included.
    defaults().setValue(QLatin1String(SignInViewModel::kAddressKey),
                        QStringLiteral("https://orvanta.example.com/"));
    SignInViewModel model;
    QCOMPARE(model.workspace(), QStringLiteral("https://orvanta.example.com/"));
    QVERIFY(model.username().isEmpty());
    QVERIFY(model.password().isEmpty());
}

// The store holds two separate texts: the login issue, which belongs to a field, and the general
// error shown as the banner. An edit answers the first, so it clears that one and leaves the
// other.
void SignInViewModelTests::editsClearTheIssueButKeepTheBanner() {
    TestStore store(std::nullopt);
    SignInViewModel model;
    model.setStore(store.store.get());
    store->setError(QStringLiteral("登录已过期，请重新登录。"));
    store->setLoginIssue(LoginIssue(LoginIssue::Field::Credentials, QStringLiteral("密码错误")));
    QCOMPARE(model.credentialsIssue(), QStringLiteral("密码错误"));
    model.setPassword(QStringLiteral("x"));
    QVERIFY(!store->loginIssue());
    QCOMPARE(model.credentialsIssue(), QString());
    QCOMPARE(model.errorText(), QStringLiteral("登录已过期，请重新登录。"));
    store->setLoginIssue(LoginIssue(LoginIssue::Field::Credentials, QStringLiteral("密码错误")));
    model.setPassword(QStringLiteral("x"));
    QVERIFY(store->loginIssue()); // the same text is no edit
}

void SignInViewModelTests::issueLineStandsUnderItsField() {
    TestStore store(std::nullopt);
    SignInViewModel model;
    model.setStore(store.store.get());
    // Both issues carry the same text, so only the Field value can decide under which input it
    // appears.
    store->setLoginIssue(LoginIssue(LoginIssue::Field::Controller, QStringLiteral("无法连接")));
    QCOMPARE(model.controllerIssue(), QStringLiteral("无法连接"));
    QCOMPARE(model.matrixIssue(), QString());
    QCOMPARE(model.credentialsIssue(), QString());
    store->setLoginIssue(LoginIssue(LoginIssue::Field::Matrix, QStringLiteral("无法连接")));
    QCOMPARE(model.controllerIssue(), QString());
    QCOMPARE(model.matrixIssue(), QStringLiteral("无法连接"));
}

void SignInViewModelTests::typingAnotherAddressDropsTheScannedFingerprint() {
    SignInViewModel model;
    QCOMPARE(model.applyScan(code(kFingerprint)), QString());
    // Setting the scanned address again is no change and keeps the fingerprint.
    model.setWorkspace(kScanned);
    QCOMPARE(model.scannedFingerprint(), OptionalText(kFingerprint));
    // The comparison is by text, not by meaning: one added slash is enough to drop the
    // fingerprint, although it names the same server.
    model.setWorkspace(kScanned + QStringLiteral("/"));
    QCOMPARE(model.scannedFingerprint(), std::nullopt);
}

// The closing sentence depends on the scan. If the scanned fingerprint equals the presented one,
// the text says they were compared; with no scan, or a different fingerprint, it asks the person
// to compare with the Dashboard. A changed root alters the title.
void SignInViewModelTests::trustPromptWording_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<OptionalText>("scanned");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("check");
    const QString dashboard = QStringLiteral("请与部署主机 Dashboard 中的根证书指纹核对。");
    QTest::newRow("scanned match") << false << OptionalText(kFingerprint) << "信任此 Orvanta 实例？"
                                   << "已与二维码中的根证书指纹核对。";
    QTest::newRow("typed by hand")
        << false << OptionalText() << "信任此 Orvanta 实例？" << dashboard;
    // A mismatch must not claim a successful comparison; it reads the same as an address typed by
    // hand.
    QTest::newRow("scanned other")
        << false << OptionalText(kOtherFingerprint) << "信任此 Orvanta 实例？" << dashboard;
    QTest::newRow("changed root") << true << OptionalText() << "此实例的根证书已更换" << dashboard;
}

void SignInViewModelTests::trustPromptWording() {
    QFETCH(bool, changed);
    QFETCH(OptionalText, scanned);
    QFETCH(QString, title);
    QFETCH(QString, check);
    SignInViewModel model;
    if (scanned)
        model.applyScan(code(scanned));
    // The prompt is visible as soon as the call returns, before the task is awaited, so its
    // wording can be read while the answer is still open.
    auto answer = model.confirmTrust(prompt(changed));
    QVERIFY(model.trustPromptVisible());
    QCOMPARE(model.trustTitle(), title);
    // The full text is compared, line breaks included. The first two literals are joined by the
    // language into one, so "Root " and "CA" form a single line.
    QCOMPARE(model.trustMessage(), QStringLiteral("https://192.168.1.20:8443\nOrvanta Local Root "
                                                  "CA\n\nSHA-256\n") +
                                       kFingerprint + QStringLiteral("\n\n") + check +
                                       QStringLiteral("信任仅在此 App 中生效。"));
    // The answer has to be given before awaitTask, since the task finishes only once the prompt is
    // resolved.
    model.resolveTrust(false);
    QVERIFY(!awaitTask(std::move(answer)));
}

void SignInViewModelTests::trustIsAnsweredOnce() {
    SignInViewModel model;
    auto answer = model.confirmTrust(prompt(false));
    model.resolveTrust(true);
    // The second answer finds no open prompt and is ignored; the task still yields the true given
    // first.
    model.resolveTrust(false);
    QVERIFY(awaitTask(std::move(answer)));
    QVERIFY(!model.trustPromptVisible());
    // A later prompt gets its own answer, not a leftover of the first.
    auto second = model.confirmTrust(prompt(true));
    model.resolveTrust(false);
    QVERIFY(!awaitTask(std::move(second)));
}

void SignInViewModelTests::closingTheFormAnswersNo() {
    // Held by pointer so the model can be destroyed while its task is still open.
    auto model = std::make_unique<SignInViewModel>();
    auto answer = model->confirmTrust(prompt(false));
    // Destroying the model completes the task with false. Otherwise whoever waits for the trust
    // decision would never get an answer.
    model.reset();
    QVERIFY(!awaitTask(std::move(answer)));
}

void SignInViewModelTests::scanAppliesAddressAndFingerprint_data() {
    QTest::addColumn<OptionalText>("before");
    QTest::addColumn<QString>("address");
    QTest::addColumn<OptionalText>("scanned");
    QTest::addColumn<bool>("keepsPassword");
    const QString other = QStringLiteral("https://192.168.1.21:8443");
    QTest::newRow("same code") << OptionalText(kFingerprint) << kScanned
                               << OptionalText(kFingerprint) << true;
    QTest::newRow("other fingerprint")
        << OptionalText(kFingerprint) << kScanned << OptionalText(kOtherFingerprint) << false;
    QTest::newRow("other address")
        << OptionalText(kFingerprint) << other << OptionalText(kFingerprint) << false;
    QTest::newRow("fingerprint where none was")
        << OptionalText() << kScanned << OptionalText(kFingerprint) << false;
    QTest::newRow("code without fingerprint")
        << OptionalText(kFingerprint) << kScanned << OptionalText() << false;
    QTest::newRow("neither") << OptionalText() << kScanned << OptionalText() << true;
}

void SignInViewModelTests::scanAppliesAddressAndFingerprint() {
    QFETCH(OptionalText, before);
    QFETCH(QString, address);
    QFETCH(OptionalText, scanned);
    QFETCH(bool, keepsPassword);
    TestStore store(std::nullopt);
    SignInViewModel model;
    model.setStore(store.store.get());
    // The first scan sets the starting state. The password and the issue are set only afterwards,
    // because this scan may itself count as an edit and would clear them.
    model.applyScan(code(before));
    model.setPassword(QStringLiteral("secret"));
    store->setLoginIssue(LoginIssue(LoginIssue::Field::Credentials, QStringLiteral("密码错误")));
    // An empty return value means the code was accepted; a refused code returns the message to
    // show.
    QCOMPARE(model.applyScan(code(scanned, address)), QString());
    QCOMPARE(model.workspace(), address);
    QCOMPARE(model.scannedFingerprint(), scanned);
    QCOMPARE(model.password(), keepsPassword ? QStringLiteral("secret") : QString());
    // Only a scan that changes the address or the fingerprint is an edit of the form.
    QCOMPARE(store->loginIssue().has_value(), keepsPassword);
}

void SignInViewModelTests::scanOfAnotherCodeChangesNothing() {
    SignInViewModel model;
    model.setWorkspace(QStringLiteral("https://orvanta.example.com"));
    model.setPassword(QStringLiteral("secret"));
    // Covers an empty scan, an ordinary web address and plain text. The check runs after each one,
    // so a refused scan must leave the form as it was for the next.
    for (const QString& text :
         {QString(), QStringLiteral("https://orvanta.example.com"), QStringLiteral("hello")}) {
        QCOMPARE(model.applyScan(text),
                 QStringLiteral("请扫描 Dashboard「局域网连接」中的地址二维码。"));
        QCOMPARE(model.workspace(), QStringLiteral("https://orvanta.example.com"));
        QCOMPARE(model.password(), QStringLiteral("secret"));
    }
}

void SignInViewModelTests::signInRemembersTheControllerAddress() {
    TestDeployment deployment("demo.json");
    TestStore store(std::nullopt);
    SignInViewModel model;
    model.setStore(store.store.get());
    model.setWorkspace(deployment.address());
    model.setUsername(QStringLiteral("zhangwei"));
    model.setPassword(QStringLiteral("wrong"));
    model.signIn();
    // signIn() returns before the server has answered, so the test runs the event loop until the
    // issue appears, for at most 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!model.credentialsIssue().isEmpty(), 20000);
    // After a refused sign-in the password stays for correction and the address is not yet
    // remembered; only success may store it.
    QCOMPARE(model.password(), QStringLiteral("wrong"));
    QVERIFY(!defaults().contains(QLatin1String(SignInViewModel::kAddressKey)));
    model.setPassword(QStringLiteral("zhangwei-demo"));
    model.signIn();
    // The model empties the password when the sign-in succeeds, which makes it the signal to wait
    // for.
    QTRY_VERIFY_WITH_TIMEOUT(model.password().isEmpty(), 20000);
    QVERIFY(store->signedIn());
    // What is remembered is the base address of the session's controller, not simply the text in
    // the field.
    QCOMPARE(defaults().value(QLatin1String(SignInViewModel::kAddressKey)).toString(),
             store->session()->controller().base().toString());
}

// A keychain that cannot be reached fails at start-up and again when a sign-in saves its session,
// with the same text: the banner must still tell that the press ran and what it ended in.
void SignInViewModelTests::failedPressShowsItsOutcome() {
    TestDeployment deployment("demo.json");
    TestStore store(std::nullopt);
    // The credentials are right and the server accepts them; the attempt fails only when the
    // session is to be saved.
    store.vault->failSave = true;
    const QString locked = VaultError(-25308).description();
    // Set before the model is attached, so this is a text from before the press and is shown
    // without a prefix.
    store->setError(locked);
    SignInViewModel model;
    model.setStore(store.store.get());
    QCOMPARE(model.errorText(), locked);
    model.setWorkspace(deployment.address());
    model.setUsername(QStringLiteral("zhangwei"));
    model.setPassword(QStringLiteral("zhangwei-demo"));
    QSignalSpy authenticating(store.store.get(), &AppStore::authenticatingChanged);
    model.signIn();
    // Waits for two changes, authentication starting and ending. The error text cannot serve as
    // the signal, since it is the same before and after.
    QTRY_COMPARE_WITH_TIMEOUT(authenticating.count(), 2, 20000);
    QVERIFY(!store->signedIn());
    // The store keeps the plain text; the prefix is added by the model, which knows that the error
    // came from its own press.
    QCOMPARE(store->errorText(), locked);
    QCOMPARE(model.errorText(), QStringLiteral("登录未完成：") + locked);
    // Edits keep the banner as it is; a text set elsewhere is shown as it comes.
    model.setPassword(QStringLiteral("other"));
    QCOMPARE(model.errorText(), QStringLiteral("登录未完成：") + locked);
    // A different text replaces the prefixed one entirely, because it no longer reports the
    // outcome of the press.
    store->setError(QStringLiteral("登录已过期，请重新登录。"));
    QCOMPARE(model.errorText(), QStringLiteral("登录已过期，请重新登录。"));
}

// Provides an event loop without a display, which the timed waits above depend on.
QTEST_GUILESS_MAIN(SignInViewModelTests)
