#include "DeploymentFixture.h"

#include "StoreSupport.h"

#include <QQmlEngine>

DeploymentFixture::DeploymentFixture(QObject* parent) : QObject(parent) {}

DeploymentFixture::~DeploymentFixture() {
    retireStores();
}

TestDeployment& DeploymentFixture::deployment() {
    if (!m_deployment)
        m_deployment = std::make_unique<TestDeployment>(
            QStringLiteral("demo.json"), QStringList{QStringLiteral("--test-control")});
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

void DeploymentFixture::retireStores() {
    for (const auto& store : m_stores)
        store->setSceneActive(false);
}

QString DeploymentFixture::inject(const QString& room, const QString& sender, const QString& body) {
    JSONObject content{{"msgtype", JSONValue(QStringLiteral("m.text"))}, {"body", JSONValue(body)}};
    JSONObject request{{"room_id", JSONValue(room)},
                       {"sender", JSONValue(sender)},
                       {"type", JSONValue(QStringLiteral("m.room.message"))},
                       {"content", JSONValue(std::move(content))}};
    const JSONValue answer =
        testControl(deployment(), QStringLiteral("inject"), std::move(request));
    const JSONObject* members = answer.object();
    return members ? members->value(QStringLiteral("event_id")).string().value_or(QString())
                   : QString();
}
