/*
 * Turns the state of one AppStore into what the root page shows and sends the page's actions back
 * to it. Nearly every getter computes its answer from the store at the moment it is read, so no
 * copy can go stale, and one shared changed signal tells QML to read them again. Without a store
 * the getters fall back to false, empty or tab 0. Only the account sheet's flag lives here, and
 * losing the session clears it.
 */
#include "Shell/RootViewModel.h"

#include "Errors/Attempt.h"
#include "Store/AppStore.h"

namespace {

//! The buttons' tasks outlive the view; a failure is the store's to show.
QCoro::Task<> run(QPointer<AppStore> store, std::function<QCoro::Task<>(AppStore&)> operation) {
    // Checked when the task starts, so an action with no store, or with one already destroyed,
    // ends here quietly.
    if (!store)
        co_return;
    // The operation is a by-value parameter, so it stays in the coroutine frame for as long as the
    // awaited task runs.
    co_await attempt(operation(*store));
}

} // namespace

RootViewModel::RootViewModel(QObject* parent) : QObject(parent) {}

void RootViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // A getter that reads a further store field needs that field's signal in this list, or QML
    // keeps showing the old value.
    m_storeSignals.watch(m_store,
                         {&AppStore::sessionChanged, &AppStore::loadingSessionChanged,
                          &AppStore::profileChanged, &AppStore::matrixChanged,
                          &AppStore::resourceErrorsChanged, &AppStore::loadingChanged,
                          &AppStore::errorChanged, &AppStore::selectedTabChanged,
                          &AppStore::syncErrorChanged, &AppStore::syncLimitedUntilChanged},
                         this, &RootViewModel::changed);
    // This connection is held apart from m_storeSignals, so it is dropped by hand; otherwise the
    // former store could still close the sheet.
    disconnect(m_sessionWatch);
    if (m_store)
        m_sessionWatch =
            connect(m_store, &AppStore::sessionChanged, this, &RootViewModel::sessionChanged);
    emit storeChanged();
    emit changed();
}

bool RootViewModel::launching() const {
    return m_store && m_store->loadingSession();
}

bool RootViewModel::signedIn() const {
    return m_store && m_store->signedIn();
}

QString RootViewModel::userID() const {
    return signedIn() ? m_store->session()->userID() : QString();
}

QStringList RootViewModel::labels() {
    return {QStringLiteral("助手"), QStringLiteral("我的团队"), QStringLiteral("工作台")};
}

QStringList RootViewModel::icons() {
    return {QStringLiteral("bubble.left"), QStringLiteral("person.2"), QStringLiteral("briefcase")};
}

int RootViewModel::selectedTab() const {
    return m_store ? m_store->selectedTab() : 0;
}

void RootViewModel::setSelectedTab(int tab) {
    if (m_store && m_store->selectedTab() != tab)
        m_store->setSelectedTab(tab);
}

QString RootViewModel::title() const {
    // An index outside the labels gives an empty title, because value() checks the range.
    return labels().value(selectedTab());
}

bool RootViewModel::connected() const {
    return m_store && m_store->profile() && m_store->matrix().nextBatch;
}

RootViewModel::MainArea RootViewModel::mainArea() const {
    // The connection error is tested first, so it wins even when connected() would be true.
    if (m_store && m_store->initialConnectionError())
        return MainArea::Failure;
    return connected() ? MainArea::Pages : MainArea::Connecting;
}

QString RootViewModel::connectionError() const {
    return m_store ? m_store->initialConnectionError().value_or(QString()) : QString();
}

bool RootViewModel::retryEnabled() const {
    return m_store && !m_store->loading();
}

bool RootViewModel::syncFailureVisible() const {
    return m_store && !m_store->initialConnectionError();
}

bool RootViewModel::syncFailing() const {
    return m_store && m_store->syncError();
}

QDateTime RootViewModel::syncLimitedUntil() const {
    if (!m_store || !m_store->syncLimitedUntil())
        return {};
    // The store keeps milliseconds since the epoch; with no limit the invalid date returned above
    // stands for "not limited".
    return QDateTime::fromMSecsSinceEpoch(*m_store->syncLimitedUntil());
}

bool RootViewModel::resourcePanelVisible() const {
    // connected() has already proved the store non-null, so it must stay the first operand.
    return connected() && !m_store->reconnecting() && !m_store->resourceErrors().isEmpty();
}

QStringList RootViewModel::resourceErrors() const {
    return m_store ? m_store->resourceErrors() : QStringList();
}

bool RootViewModel::alertVisible() const {
    // An error before sign-in raises no alert here; the sign-in form reads the same store error
    // itself.
    return signedIn() && m_store->error();
}

QString RootViewModel::alertText() const {
    return m_store ? m_store->errorText() : QString();
}

void RootViewModel::retryConnection() {
    m_running.start(run(m_store, [](AppStore& store) { return store.retryConnection(); }));
}

void RootViewModel::refresh() {
    m_running.start(run(m_store, [](AppStore& store) { return store.refresh(); }));
}

void RootViewModel::dismissAlert() {
    if (m_store)
        m_store->setError(std::nullopt);
}

void RootViewModel::retrySync() {
    if (m_store)
        m_store->renewSyncRetry();
}

void RootViewModel::setAccountPresented(bool presented) {
    if (m_accountPresented == presented)
        return;
    m_accountPresented = presented;
    emit accountPresentedChanged();
}

void RootViewModel::sessionChanged() {
    // A change from one live session to another leaves the sheet as it is.
    if (!signedIn())
        setAccountPresented(false);
}
