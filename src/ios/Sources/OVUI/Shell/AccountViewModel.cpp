/*
 * Shows the signed-in account from the store's session and profile and starts two asynchronous
 * actions on it. Clearing the cache is a coroutine held by this view model, whose outcome comes
 * back through setCacheResult. Signing out is handed to the store, so it does not depend on this
 * object staying alive.
 */
#include "Shell/AccountViewModel.h"

#include "Errors/Attempt.h"
#include "Store/AppStore.h"

#include <QTimer>

namespace {

QString absolute(const ServerAddress& address) {
    return address.base().toString(QUrl::FullyEncoded);
}

} // namespace

AccountViewModel::AccountViewModel(QObject* parent) : QObject(parent) {}

void AccountViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(m_store, {&AppStore::sessionChanged, &AppStore::profileChanged}, this,
                         &AccountViewModel::changed);
    emit storeChanged();
    emit changed();
}

QString AccountViewModel::name() const {
    if (!m_store || !m_store->profile())
        return QStringLiteral("同步中");
    return m_store->profile()->name;
}

QString AccountViewModel::userID() const {
    return m_store && m_store->session() ? m_store->session()->userID() : QString();
}

QString AccountViewModel::matrixAddress() const {
    return m_store && m_store->session() ? absolute(m_store->session()->matrix()) : QString();
}

QString AccountViewModel::controllerAddress() const {
    return m_store && m_store->session() ? absolute(m_store->session()->controller()) : QString();
}

// Static and given guarded pointers, so either object may go while the clearing is suspended; each
// is checked before it is used.
QCoro::Task<> AccountViewModel::runClearing(QPointer<AppStore> store,
                                            QPointer<AccountViewModel> model) {
    bool cleared = false;
    if (store)
        cleared = !co_await attempt(store->clearMessageCache());
    if (model)
        model->setCacheResult(cleared ? QStringLiteral("消息缓存已清除")
                                      : QStringLiteral("清除失败，请重试"));
}

void AccountViewModel::clearMessageCache() {
    m_running.start(runClearing(m_store, this));
}

void AccountViewModel::logout() {
    if (!m_store)
        return;
    // Started on the next turn, with the store as its context: the sheet that asked is closing,
    // and the signed-out root replaces it without pulling it out from under its own handler.
    QTimer::singleShot(0, m_store.data(), [store = m_store] {
        // The store is a parameter rather than a capture: a coroutine keeps its parameters in its
        // frame, while captures die with the lambda object, here at the end of the timer's
        // handler.
        auto signOut = [](QPointer<AppStore> store) -> QCoro::Task<> {
            if (store)
                co_await store->logout();
        };
        if (store)
            store->keepRunning(signOut(store));
    });
}

void AccountViewModel::setCacheResult(const QString& result) {
    if (m_cacheResult == result)
        return;
    m_cacheResult = result;
    emit cacheResultChanged();
}
