/*
 * Builds the two lists of a home page, the inbox panel's items and the entries below it. A new
 * store, new items or a watched store signal all lead to update(), which shows an empty page while
 * waitsFor() holds and otherwise takes the page the subclass computes. The subclasses differ in
 * the signals they watch, in how long they wait and in how they group rooms. A refresh runs beside
 * this as a coroutine and touches only the refreshing flag; its results arrive through the store's
 * signals.
 */
#include "Shell/HomeListViewModel.h"

#include "Errors/Attempt.h"
#include "Shell/InboxPanelViewModel.h"
#include "Store/AppStore.h"

using namespace Qt::StringLiterals;

HomeListViewModel::HomeListViewModel(QObject* parent) : QObject(parent) {}

void HomeListViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // The entries get the store before update() applies new rows, so that a delegate created for
    // such a row already reads the new store.
    m_entries.setStore(store);
    watch(m_store, m_storeSignals);
    emit storeChanged();
    update();
}

void HomeListViewModel::setItems(const QList<InboxItem>& items) {
    if (m_items == items)
        return;
    m_items = items;
    emit itemsChanged();
    update();
}

void HomeListViewModel::setItemsValue(const QVariant& items) {
    setItems(InboxPanelViewModel::fromVariant(items));
}

void HomeListViewModel::update() {
    // Without a store the page is still computed, from a null pointer, so compute() must handle
    // that and can show its "none" heading. A waiting page is empty in both lists, which also
    // clears whatever was shown before.
    Page page = m_store && waitsFor(*m_store) ? Page{} : compute(m_store, m_items);
    m_entries.apply(std::move(page.entries));
    if (m_panelItems != page.panel) {
        m_panelItems = std::move(page.panel);
        emit panelItemsChanged();
    }
}

// The first refresh writes the profile before the teams and agents the rows and their avatars are
// made of, and the board's tasks after them: the rows wait for all of it, so that the list appears
// once, whole.
bool HomeListViewModel::waitsFor(const AppStore& store) const {
    // Once loading() is false the page is computed even if refreshed() still is, so a first load
    // that ends early doesn't leave the page blank.
    return !store.refreshed() && store.loading();
}

void HomeListViewModel::setRefreshing(bool refreshing) {
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    emit refreshingChanged();
}

// Static and holding only guarded pointers, because the model can be destroyed while the store
// refreshes. That is why the model is tested again after the co_await instead of relying on the
// test before it.
QCoro::Task<> HomeListViewModel::awaitRefresh(QPointer<HomeListViewModel> model) {
    QPointer<AppStore> store = model ? model->m_store : nullptr;
    // The store words its own failures in the resource errors.
    if (store)
        co_await attempt(store->refresh());
    if (model)
        model->setRefreshing(false);
}

void HomeListViewModel::refresh() {
    if (m_refreshing || !m_store)
        return;
    // The flag goes up before the coroutine is created: a QCoro task runs at once until its first
    // suspension, so it may already have finished and cleared the flag by the time start() is
    // called. Set afterwards, the flag would stay true and block every later refresh.
    setRefreshing(true);
    m_running.start(awaitRefresh(this));
}

// ---- Assistant list ----

int AssistantListViewModel::pending(const QList<InboxItem>& items, const QString& room) {
    // Summed in 64 bits and narrowed only at the end. A work item of 2 and a mention of 5 in the
    // same room give 2.
    qint64 sum = 0;
    for (const InboxItem& item : items)
        if (item.room == room && item.kind != InboxItem::Kind::Mention)
            sum += item.count;
    return int(sum);
}

void AssistantListViewModel::watch(AppStore* store, StoreSignals& watched) {
    // The last two signals serve waitsFor(): they bring the page back to update() when the wait
    // may be over, even if no list changed.
    watched.watch(store,
                  {&AppStore::sessionChanged, &AppStore::profileChanged, &AppStore::matrixChanged,
                   &AppStore::managersChanged, &AppStore::workersChanged, &AppStore::teamsChanged,
                   &AppStore::loadingChanged, &AppStore::directoryLoadedChanged},
                  this, &AssistantListViewModel::update);
}

// The assistant rooms are made of the profile, teams and agents alone: the rows need not wait for
// the board's tasks and the archive fetched after them.
bool AssistantListViewModel::waitsFor(const AppStore& store) const {
    return !store.directoryLoaded() && store.loading();
}

HomeListViewModel::Page AssistantListViewModel::compute(const AppStore* store,
                                                        const QList<InboxItem>& items) const {
    // The panel takes every item as it is, including those of rooms that get no row below.
    Page page{items, {}};
    const QList<RoomDestination> rooms = store ? store->assistantRooms() : QList<RoomDestination>();
    if (rooms.isEmpty()) {
        page.entries.append(
            {HomeEntry::Kind::Heading, u"heading:none"_s, u"暂无可访问的助手"_s, {}, {}, 0});
        return page;
    }
    const QString titles[] = {u"平台助手"_s, u"团队助手"_s};
    // Section 0 takes the rooms without a team and section 1 those with one; inside a section the
    // store's order stays. A section without rooms gets no heading either.
    for (int section = 0; section < 2; ++section) {
        QList<HomeEntry> rows;
        for (const RoomDestination& room : rooms)
            if (room.team.has_value() == (section == 1))
                rows.append({HomeEntry::Kind::Room,
                             u"room:"_s + room.id,
                             room.name,
                             room.id,
                             {},
                             pending(items, room.id)});
        if (rows.isEmpty())
            continue;
        page.entries.append({HomeEntry::Kind::Heading,
                             u"heading:"_s + titles[section],
                             titles[section],
                             {},
                             {},
                             0});
        page.entries.append(rows);
    }
    return page;
}

// ---- List of teams ----

int TeamListViewModel::pending(const QList<InboxItem>& items, const QSet<QString>& rooms,
                               const QString& teamRoom) {
    // Example: in the team room a work item of 2 and a mention of 5, in another room of the team a
    // mention of 1. The mention of 5 is skipped and the result is 3.
    qint64 sum = 0;
    for (const InboxItem& item : items) {
        if (!rooms.contains(item.room))
            continue;
        if (item.kind == InboxItem::Kind::Mention && item.room == teamRoom)
            continue;
        sum += item.count;
    }
    return int(sum);
}

void TeamListViewModel::watch(AppStore* store, StoreSignals& watched) {
    // The team rooms follow the board tasks and, for the leader's room, who
    // administers a team.
    watched.watch(store,
                  {&AppStore::sessionChanged, &AppStore::profileChanged, &AppStore::matrixChanged,
                   &AppStore::teamsChanged, &AppStore::tasksChanged, &AppStore::loadingChanged},
                  this, &TeamListViewModel::update);
}

HomeListViewModel::Page TeamListViewModel::compute(const AppStore* store,
                                                   const QList<InboxItem>& items) const {
    Page page;
    if (!store) {
        page.entries.append(
            {HomeEntry::Kind::Heading, u"heading:teams"_s, u"尚未加入团队"_s, {}, {}, 0});
        return page;
    }
    const MatrixState& matrix = store->matrix();
    // The team is held by pointer, not copied, so a Shown must not outlive the teams it was built
    // from.
    struct Shown {
        const Team* team;
        QSet<QString> rooms;
    };
    QList<Shown> shown;
    QSet<QString> names;
    for (const Team& team : store->teams()) {
        // This test comes before the name is recorded, so a team whose room isn't synced doesn't
        // use up its name: a later team of the same name with a synced room is still shown.
        if (!team.teamRoomID || !matrix.rooms.contains(*team.teamRoomID))
            continue;
        // Names are unique; should the controller repeat one, its first team is the
        // one shown.
        if (names.contains(team.name))
            continue;
        names.insert(team.name);
        shown.append({&team, store->teamRoomIDs(team)});
    }
    // Walking the items, not the teams, keeps the inbox order and adds an item once even when two
    // teams share its room. Mentions in a team room stay in the panel although pending() leaves
    // them out of the row's count.
    for (const InboxItem& item : items)
        if (std::any_of(shown.cbegin(), shown.cend(),
                        [&](const Shown& s) { return s.rooms.contains(item.room); }))
            page.panel.append(item);

    if (!matrix.invites.isEmpty()) {
        page.entries.append(
            {HomeEntry::Kind::Heading, u"heading:invites"_s, u"房间邀请"_s, {}, {}, 0});
        // Sorted by room id, so the order doesn't depend on the container and rows don't jump
        // between updates.
        QStringList invited = matrix.invites.keys();
        std::sort(invited.begin(), invited.end());
        for (const QString& room : invited)
            page.entries.append({HomeEntry::Kind::Invite, u"invite:"_s + room, {}, room, {}, 0});
    }
    // The key is the same for both texts, so joining a first team changes the text of this row
    // instead of replacing the row.
    page.entries.append({HomeEntry::Kind::Heading,
                         u"heading:teams"_s,
                         shown.isEmpty() ? u"尚未加入团队"_s : u"已加入的团队"_s,
                         {},
                         {},
                         0});
    // Dereferencing teamRoomID relies on the loop above, which lets no team without one into the
    // list.
    for (const Shown& s : shown)
        page.entries.append({HomeEntry::Kind::Room, u"team:"_s + s.team->name, s.team->title(),
                             *s.team->teamRoomID, s.team->name,
                             pending(items, s.rooms, *s.team->teamRoomID)});
    return page;
}
