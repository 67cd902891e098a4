#include "Store/AppStore.h"

void AppStore::setSceneActive(bool active) {
    if (m_sceneActive == active)
        return;
    m_sceneActive = active;
    emit sceneActiveChanged();
    updateLoops();
}

void AppStore::watchLoopKeys() {
    connect(this, &AppStore::sessionChanged, this, &AppStore::updateLoops);
    connect(this, &AppStore::avatarRevisionChanged, this, &AppStore::updateLoops);
    connect(this, &AppStore::syncRetryChanged, this, &AppStore::updateLoops);
}

std::optional<QString> AppStore::loopKey(Loop loop) const {
    if (!m_sceneActive || !m_session)
        return std::nullopt;
    const QString session = m_session->id().toString(QUuid::WithoutBraces);
    switch (loop) {
    case Loop::Avatar:
        return session + u' ' + m_avatarRevision.toString(QUuid::WithoutBraces);
    case Loop::Refresh:
        return session;
    case Loop::Sync:
        return session + u' ' + m_syncRetry.toString(QUuid::WithoutBraces);
    }
    return std::nullopt;
}

void AppStore::updateLoops() {
    for (const Loop loop : {Loop::Avatar, Loop::Refresh, Loop::Sync}) {
        RunningLoop& running = m_loops[std::size_t(loop)];
        const std::optional<QString> key = loopKey(loop);
        if (key == running.key)
            continue;
        // Only a changed key restarts a loop, so a session write that keeps the id goes on.
        running.stop.request_stop();
        running = {key, std::stop_source()};
        if (key)
            m_running.start(runLoop(loop, running.stop.get_token()));
    }
}

QCoro::Task<> AppStore::runLoop(Loop loop, std::stop_token stop) {
    // Each wait below ends on its own once stopped, and the store stops its loops when it goes;
    // after a wait, every loop tests its stop before it touches the store.
    const std::shared_ptr<const void> running = m_loopsRunning;
    if (!m_sceneActive || !m_session)
        co_return;
    const AccountSession session = *m_session;
    switch (loop) {
    case Loop::Avatar:
        co_await refreshProfileAvatar(session, stop);
        break;
    case Loop::Refresh:
        co_await refreshContinuously(session, stop);
        break;
    case Loop::Sync:
        co_await syncContinuously(session, stop);
        break;
    }
}

void AppStore::stopLoops() {
    for (RunningLoop& running : m_loops)
        running.stop.request_stop();
}
