/*
 * Resolves the route at one index of the store's path into what its page shows. A change of the
 * path, the teams, the tasks or the index runs update(), which resolves the route through shown()
 * and emits changed() only when the result differs.
 */
#include "Shell/DestinationViewModel.h"

#include "Store/AppStore.h"

#include <algorithm>

namespace {

// A snapshot of one resolved route, compared as a whole. It is filled by position here and in
// update(), and four of its fields are strings, so swapping two of them would still compile.
struct Shown {
    QString title;
    QString unavailable;
    QString team;
    QString task;
    bool room = false;
    bool operator==(const Shown&) const = default;
};

Shown shown(const AppStore& store, const Route& route) {
    if (const RoomDestination* room = route.destination())
        return {room->name, {}, {}, {}, true};
    if (const auto* team = std::get_if<Route::Team>(&route.value)) {
        const bool known = std::ranges::any_of(
            store.teams(), [&](const Team& candidate) { return candidate.name == team->name; });
        const QString title = QStringLiteral("团队详情");
        if (!known)
            return {title, QStringLiteral("团队已不可访问"), {}, {}};
        return {title, {}, team->name, {}};
    }
    // std::get throws for any other kind of route, so a new kind needs its own branch above.
    const auto& task = std::get<Route::Task>(route.value);
    const auto found = std::ranges::find_if(
        store.tasks(), [&](const BoardTask& candidate) { return candidate.id == task.id; });
    if (found == store.tasks().end())
        return {{}, QStringLiteral("任务已不可访问"), {}, {}};
    return {QStringLiteral("任务详情"), {}, {}, found->id};
}

} // namespace

DestinationViewModel::DestinationViewModel(QObject* parent) : QObject(parent) {}

void DestinationViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(m_store,
                         {&AppStore::pathChanged, &AppStore::teamsChanged, &AppStore::tasksChanged},
                         this, &DestinationViewModel::update);
    emit storeChanged();
    update();
}

// The index starts at -1, which update() rejects, so nothing is resolved until both store and
// index are set, in either order.
void DestinationViewModel::setIndex(int index) {
    if (m_index == index)
        return;
    m_index = index;
    emit indexChanged();
    update();
}

void DestinationViewModel::update() {
    Shown now;
    // A page going away may still see the shorter path for a moment: it keeps what it showed.
    if (!m_store || m_index < 0 || m_index >= m_store->path().size())
        return;
    const Route& route = m_store->path()[m_index];
    now = shown(*m_store, route);
    const auto* task = std::get_if<Route::Task>(&route.value);
    // The node counts only while the task is known: a route to node "n" of a missing task gives an
    // empty node.
    const QString node = task && !now.task.isEmpty() ? task->node.value_or(QString()) : QString();
    if (now == Shown{m_title, m_unavailable, m_teamName, m_taskKey, m_room} && node == m_taskNode)
        return;
    m_room = now.room;
    m_title = now.title;
    m_unavailable = now.unavailable;
    m_teamName = now.team;
    m_taskKey = now.task;
    m_taskNode = node;
    emit changed();
}
