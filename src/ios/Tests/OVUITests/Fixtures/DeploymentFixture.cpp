#include "DeploymentFixture.h"

#include "StoreFixture.h"
#include "Support/StoreSupport.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QSettings>

DeploymentFixture::DeploymentFixture(QObject* parent) : QObject(parent) {}

DeploymentFixture::~DeploymentFixture() {
    retireStores();
}

TestDeployment& DeploymentFixture::deployment() {
    if (!m_deployment)
        m_deployment = std::make_unique<TestDeployment>(
            m_fixture,
            m_testControl ? QStringList{QStringLiteral("--test-control")} : QStringList());
    return *m_deployment;
}

QString DeploymentFixture::address() {
    return deployment().address();
}

AppStore* DeploymentFixture::newStore() {
    deployment();
    auto store = std::make_unique<AppStore>(std::nullopt, std::make_unique<APIClient>(),
                                            std::make_unique<MemoryVault>(), nullptr);
    QQmlEngine::setObjectOwnership(store.get(), QQmlEngine::CppOwnership);
    m_stores.push_back(std::move(store));
    return m_stores.back().get();
}

namespace {

QCoro::Task<> signInAndRefresh(QPointer<AppStore> store, QString address) {
    co_await store->login(address, address, QStringLiteral("zhangwei"),
                          QStringLiteral("zhangwei-demo"), std::nullopt, declineTrust);
    if (store && store->signedIn())
        co_await store->refresh();
}

} // namespace

AppStore* DeploymentFixture::signedInStore() {
    AppStore* store = newStore();
    signInAndRefresh(store, address());
    return store;
}

QStringList DeploymentFixture::path(AppStore* store) const {
    return store ? pathText(*store) : QStringList();
}

void DeploymentFixture::clearPath(AppStore* store) const {
    if (store)
        store->setPath({});
}

bool DeploymentFixture::holdsRoom(AppStore* store, const QString& room) const {
    return store && store->matrix().rooms.contains(room);
}

void DeploymentFixture::showRoom(AppStore* store, const QString& room, const QString& name,
                                 bool mention) const {
    if (store)
        store->setPath({Route::room({room, name, {}, {}, {}, mention})});
}

void DeploymentFixture::openRoom(AppStore* store, const QString& room) const {
    showRoom(store, room, room, false);
}

int DeploymentFixture::taskCount(AppStore* store) const {
    return store ? int(store->tasks().size()) : 0;
}

void DeploymentFixture::addTaskFile(const QString& task, const QString& team, const QString& name) {
    const JSONObject file{{"taskId", task}, {"name", name}, {"text", name}};
    testControl(deployment(), QStringLiteral("task_detail"),
                {{"task_id", task},
                 {"team_id", team},
                 {"meta", JSONObject{{"task_id", task}, {"team_id", team}}},
                 {"artifacts", JSONArray{file}}});
}

void DeploymentFixture::putTask(AppStore* store, const QVariantMap& record) {
    const JSONValue decoded = JSONValue::decode(QJsonDocument::fromVariant(record).toJson());
    testControl(deployment(), QStringLiteral("task"),
                decoded.object() ? *decoded.object() : JSONObject());
    store->refresh();
}

void DeploymentFixture::holdSecureInputs(bool held) {
    testControl(deployment(), QStringLiteral("hold_secure_inputs"), {{"held", held}});
}

void DeploymentFixture::hurryAgents() {
    QNetworkRequest request(QUrl(address() + QStringLiteral("/_test/hurry_agents")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = m_control.post(request, QByteArrayLiteral("{}"));
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

void DeploymentFixture::limitRate(bool enabled) {
    testControl(deployment(), QStringLiteral("rate_limit"), {{"enabled", enabled}});
}

void DeploymentFixture::expireTokens(const QString& user) {
    testControl(deployment(), QStringLiteral("expire_token"), {{"user_id", user}});
}

void DeploymentFixture::retireStores() {
    for (const auto& store : m_stores)
        store->setSceneActive(false);
}

void DeploymentFixture::setUserDefault(const QString& key, const QVariant& value) {
    QSettings settings(QStringLiteral("Orvanta"), QStringLiteral("OrvantaMobile"));
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
}
