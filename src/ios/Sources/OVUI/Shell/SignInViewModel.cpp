/*
 * Holds the sign-in form's texts and runs one attempt from the button to the saved address. Each
 * edit passes through edited(), which clears the store's login issue and makes QML read the
 * derived values again. signIn() hands copies of the fields to a static coroutine that may outlive
 * the form. When the login asks about a root certificate, confirmTrust() shows the prompt and
 * suspends until resolveTrust() delivers the answer.
 */
#include "Shell/SignInViewModel.h"

#include "Errors/Attempt.h"
#include "Store/AppStore.h"

#include <QCoroSignal>
#include <QSettings>

namespace {

QSettings settings() {
    return QSettings(QStringLiteral("Orvanta"), QStringLiteral("OrvantaMobile"));
}

// Turns the throwing ServerAddress constructor into an optional, so that validity can be tested on
// every keystroke.
std::optional<ServerAddress> address(const QString& text) {
    try {
        return ServerAddress(text);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

SignInViewModel::SignInViewModel(QObject* parent)
    : QObject(parent), m_workspace(settings().value(QLatin1String(kAddressKey)).toString()) {}

SignInViewModel::~SignInViewModel() {
    // Without this answer a sign-in waiting on the prompt would stay suspended after the form is
    // gone.
    resolveTrust(false);
}

void SignInViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(
        m_store,
        {&AppStore::authenticatingChanged, &AppStore::loginIssueChanged, &AppStore::errorChanged},
        this, &SignInViewModel::stateChanged);
    emit storeChanged();
    emit stateChanged();
}

void SignInViewModel::setWorkspace(const QString& text) {
    if (text == m_workspace)
        return;
    // The fingerprint came with a scanned address and says nothing about one typed by hand. It
    // goes before edited() emits, so QML never sees the new address beside the old fingerprint.
    m_fingerprint.reset();
    m_workspace = text;
    edited();
}

void SignInViewModel::setUsername(const QString& text) {
    if (text == m_username)
        return;
    m_username = text;
    edited();
}

void SignInViewModel::setPassword(const QString& text) {
    if (text == m_password)
        return;
    m_password = text;
    edited();
}

void SignInViewModel::edited() {
    // Any edit retires the last failure line; the error banner stays until the next attempt.
    if (m_store)
        m_store->setLoginIssue(std::nullopt);
    emit fieldsChanged();
    emit stateChanged();
}

bool SignInViewModel::addressValid() const {
    return address(m_workspace).has_value();
}

QString SignInViewModel::addressMessage() const {
    // An empty field shows no message, though signInEnabled() still refuses it.
    if (m_workspace.isEmpty() || addressValid())
        return {};
    return QStringLiteral("请输入有效的 HTTP 或 HTTPS 地址，检查主机名和端口。");
}

bool SignInViewModel::httpWarningVisible() const {
    const auto parsed = address(m_workspace);
    return parsed && parsed->usesUnencryptedHTTP();
}

bool SignInViewModel::signInEnabled() const {
    // Spaces alone do not count as a username, but they do count as a password, which is not
    // trimmed.
    return !authenticating() && addressValid() && !m_username.trimmed().isEmpty() &&
           !m_password.isEmpty();
}

bool SignInViewModel::authenticating() const {
    return m_store && m_store->authenticating();
}

QString SignInViewModel::buttonText() const {
    return authenticating() ? QStringLiteral("正在进入…") : QStringLiteral("进入工作区");
}

QString SignInViewModel::issue(int field) const {
    // The store holds at most one login issue, so of the three issue texts at most one is
    // non-empty.
    if (!m_store || !m_store->loginIssue() || int(m_store->loginIssue()->field) != field)
        return {};
    return m_store->loginIssue()->message;
}

QString SignInViewModel::controllerIssue() const {
    return issue(int(LoginIssue::Field::Controller));
}

QString SignInViewModel::matrixIssue() const {
    return issue(int(LoginIssue::Field::Matrix));
}

QString SignInViewModel::credentialsIssue() const {
    return issue(int(LoginIssue::Field::Credentials));
}

QString SignInViewModel::errorText() const {
    if (!m_store || !m_store->error())
        return {};
    // The store's error is known to be set here, so equality also proves that m_pressError holds a
    // value and may be dereferenced.
    if (m_store->error() == m_pressError)
        return QStringLiteral("登录未完成：") + *m_pressError;
    return *m_store->error();
}

QString SignInViewModel::trustTitle() const {
    return m_trustPrompt && m_trustPrompt->changed ? QStringLiteral("此实例的根证书已更换")
                                                   : QStringLiteral("信任此 Orvanta 实例？");
}

QString SignInViewModel::trustMessage() const {
    return m_trustPrompt ? trustMessage(*m_trustPrompt, m_fingerprint) : QString();
}

QString SignInViewModel::trustMessage(const LocalTrustPrompt& prompt,
                                      const std::optional<QString>& scannedFingerprint) {
    // An empty optional never equals the prompt's fingerprint, so without a scan the user is asked
    // to compare it by hand. The match is an exact string comparison.
    const QString check = scannedFingerprint == prompt.fingerprint
                              ? QStringLiteral("已与二维码中的根证书指纹核对。")
                              : QStringLiteral("请与部署主机 Dashboard 中的根证书指纹核对。");
    return prompt.address + QStringLiteral("\nOrvanta Local Root CA\n\nSHA-256\n") +
           prompt.fingerprint + QStringLiteral("\n\n") + check +
           QStringLiteral("信任仅在此 App 中生效。");
}

void SignInViewModel::signIn() {
    if (!m_store || !signInEnabled())
        return;
    // The fields go by value, so edits made while the attempt runs do not reach it.
    m_running.start(runSignIn(this, m_store, m_workspace, m_username, m_password, m_fingerprint));
}

QCoro::Task<> SignInViewModel::runSignIn(QPointer<SignInViewModel> form, QPointer<AppStore> store,
                                         QString address, QString username, QString password,
                                         std::optional<QString> fingerprint) {
    // The form may go while the sign-in runs: a prompt then finds nobody and answers "no".
    auto confirm = [form](LocalTrustPrompt prompt) -> QCoro::Task<bool> {
        if (!form)
            co_return false;
        co_return co_await form->confirmTrust(std::move(prompt));
    };
    std::optional<bool> outcome;
    co_await attempt(store->login(address, address, username, password, fingerprint, confirm),
                     outcome);
    // An outcome left empty counts as not signed in, just like false.
    const bool signedIn = outcome.value_or(false);
    // Both pointers are tested again after the await, since the store or the form may have been
    // destroyed meanwhile.
    if (!store)
        co_return;
    if (!signedIn) {
        if (form) {
            // Remembered so that errorText() can mark this error as the result of the press, even
            // when its text equals the one shown before.
            form->m_pressError = store->error();
            emit form->stateChanged();
        }
        co_return;
    }
    QSettings defaults = settings();
    // What is saved is the session's controller base address, not the typed text. If the session
    // has already gone again, the key is removed and the next form starts empty.
    if (store->session())
        defaults.setValue(QLatin1String(kAddressKey),
                          store->session()->controller().base().toString());
    else
        defaults.remove(QLatin1String(kAddressKey));
    if (form)
        form->setPassword(QString());
}

QCoro::Task<bool> SignInViewModel::confirmTrust(LocalTrustPrompt prompt) {
    // Created without a parent, so destroying the form does not destroy the object the coroutine
    // waits on.
    QPointer<TrustDecision> decision = new TrustDecision;
    m_trustDecision = decision;
    m_trustPrompt = std::move(prompt);
    emit trustPromptChanged();
    const bool trust = co_await qCoro(decision.data(), &TrustDecision::answered);
    // The form may be gone by the time this resumes, so only the local value is used and no member
    // is touched.
    co_return trust;
}

void SignInViewModel::resolveTrust(bool trust) {
    // The decision and the prompt are taken out of the members before anything is emitted. A
    // handler that calls back into this method then finds neither, and the answer is sent only
    // once.
    TrustDecision* decision = m_trustDecision;
    m_trustDecision.clear();
    const bool shown = m_trustPrompt.has_value();
    m_trustPrompt.reset();
    if (shown)
        emit trustPromptChanged();
    if (decision) {
        emit decision->answered(trust);
        decision->deleteLater();
    }
}

QString SignInViewModel::applyScan(const QString& text) {
    const auto entry = ServerAddress::scannedEntry(text);
    if (!entry)
        return QStringLiteral("请扫描 Dashboard「局域网连接」中的地址二维码。");
    // The password belongs to the deployment it was typed for; the same code changes nothing.
    if (entry->address == m_workspace && entry->fingerprint == m_fingerprint)
        return {};
    // The members are set directly because setWorkspace() would drop the fingerprint; one edited()
    // then announces all three changes together.
    m_password.clear();
    m_workspace = entry->address;
    m_fingerprint = entry->fingerprint;
    edited();
    return {};
}
