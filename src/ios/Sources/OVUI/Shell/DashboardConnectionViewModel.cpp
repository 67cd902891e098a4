/*
 * Drives the form that exchanges a typed password for Dashboard access. verify() marks the model
 * as loading and starts run(), which awaits the store and hands the outcome to finish(). Titles,
 * address and button state are computed from the store and the fields on each read, so a change
 * only has to emit changed() for them.
 */
#include "Shell/DashboardConnectionViewModel.h"

#include "Errors/Attempt.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"

// Static with value parameters, so the coroutine holds its own copies and does not depend on the
// model after the wait. A model deleted meanwhile reads as null and finish() is skipped.
QCoro::Task<> DashboardConnectionViewModel::run(QPointer<AppStore> store,
                                                QPointer<DashboardConnectionViewModel> model,
                                                QString password) {
    const Failure failure = co_await attempt(store->connectDashboard(password));
    if (model)
        model->finish(failure ? failureText(failure) : QString());
}

DashboardConnectionViewModel::DashboardConnectionViewModel(QObject* parent) : QObject(parent) {}

void DashboardConnectionViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(m_store, {&AppStore::sessionChanged}, this,
                         &DashboardConnectionViewModel::changed);
    emit storeChanged();
    emit changed();
}

void DashboardConnectionViewModel::setExpired(bool expired) {
    if (m_expired == expired)
        return;
    m_expired = expired;
    emit changed();
}

void DashboardConnectionViewModel::setPassword(const QString& password) {
    if (m_password == password)
        return;
    m_password = password;
    emit changed();
}

bool DashboardConnectionViewModel::configured() const {
    return m_store && m_store->session() && m_store->session()->dashboardID();
}

QString DashboardConnectionViewModel::title() const {
    if (!configured())
        return QStringLiteral("连接 Dashboard");
    return m_expired ? QStringLiteral("Dashboard 登录已失效") : QStringLiteral("已配置 Dashboard");
}

QString DashboardConnectionViewModel::address() const {
    if (!addressVisible())
        return {};
    const QStringList path{QStringLiteral("dashboard"), QString()};
    return m_store->session()->controller().url(path).toString(QUrl::FullyEncoded);
}

bool DashboardConnectionViewModel::addressVisible() const {
    return m_store && m_store->session();
}

QString DashboardConnectionViewModel::buttonText() const {
    if (m_loading)
        return QStringLiteral("验证中…");
    return configured() ? QStringLiteral("重新验证") : QStringLiteral("连接");
}

bool DashboardConnectionViewModel::buttonEnabled() const {
    return m_store && !m_password.isEmpty() && !m_loading;
}

QString DashboardConnectionViewModel::failureText(const std::exception_ptr& error) {
    if (const auto api = errorAs<APIError>(error); api && api->isUnauthorized())
        return QStringLiteral("验证失败，请核对当前账号密码。");
    return errorDescription(error);
}

void DashboardConnectionViewModel::verify() {
    // Tested again because QML can call verify() without the button; it also keeps a second
    // attempt from starting during the first.
    if (!buttonEnabled())
        return;
    // Set before run() starts: an attempt that ends at once calls finish() before this method
    // returns, and its reset must come last.
    m_loading = true;
    m_failure.clear();
    emit changed();
    m_running.start(run(m_store, this, m_password));
}

void DashboardConnectionViewModel::finish(const QString& failure) {
    m_loading = false;
    // Emptied after success and failure alike, along with text typed during the wait, so the
    // button stays disabled until a password is entered again.
    m_password.clear();
    m_failure = failure;
    emit changed();
}
