/*
 * Gives QML tests a server deployment and app stores that talk to it. The deployment starts on
 * first use and is shared by every store, while the stores stay in m_stores until the end, so
 * pointers handed to QML remain valid. Call shutDown() while the event loop still exists; the
 * destructor only lets go of the stores.
 */
#include "QmlDeployment.h"

#include "../StoreSupport.h"

#include <QQmlEngine>

QmlDeployment::QmlDeployment(QObject* parent) : QObject(parent) {}

QmlDeployment::~QmlDeployment() {
    // The application is gone by now: a store cannot be taken down without its event loop.
    for (auto& store : m_stores)
        store.release();
}

void QmlDeployment::shutDown() {
    // Stores go inactive first, while the server they talk to is still there.
    retireStores();
    m_deployment.reset();
}

TestDeployment& QmlDeployment::deployment() {
    if (!m_deployment)
        m_deployment = std::make_unique<TestDeployment>(
            QStringLiteral("demo.json"), QStringList{QStringLiteral("--test-control")});
    return *m_deployment;
}

QString QmlDeployment::address() {
    return deployment().address();
}

AppStore* QmlDeployment::newStore() {
    // Called for its effect: the server is running before a store exists.
    deployment();
    auto store = std::make_unique<AppStore>(std::nullopt, std::make_unique<APIClient>(),
                                            std::make_unique<MemoryVault>(), nullptr);
    // Without this the QML engine could collect a store that m_stores owns.
    QQmlEngine::setObjectOwnership(store.get(), QQmlEngine::CppOwnership);
    m_stores.push_back(std::move(store));
    return m_stores.back().get();
}

// Makes the stores inactive but keeps them in the list.
void QmlDeployment::retireStores() {
    for (const auto& store : m_stores)
        store->setSceneActive(false);
}

QString QmlDeployment::inject(const QString& room, const QString& sender, const QString& body) {
    JSONObject content{{"msgtype", JSONValue(QStringLiteral("m.text"))}, {"body", JSONValue(body)}};
    JSONObject request{{"room_id", JSONValue(room)},
                       {"sender", JSONValue(sender)},
                       {"type", JSONValue(QStringLiteral("m.room.message"))},
                       {"content", JSONValue(std::move(content))}};
    const JSONValue answer =
        testControl(deployment(), QStringLiteral("inject"), std::move(request));
    const JSONObject* members = answer.object();
    // An answer that is no object, or has no event id, gives an empty string.
    return members ? members->value(QStringLiteral("event_id")).string().value_or(QString())
                   : QString();
}
