/*
 * Keeps one chat screen's state in step with the store, and turns scrolling, taps and keyboard
 * reports into jumps, paging and receipts. Store signals other than draft changes run update(),
 * which takes the room from the route once, derives the rows, reacts to a new latest event and
 * ends in notify(). notify() rebuilds the whole ChatState and emits a signal for each group that
 * differs, so code that changes a flag must reach it. What rows read through RowContext also needs
 * updateRows() first. Jumps pass through setScrollTarget(), which queues a single runJump().
 * m_following decides throughout whether new content pins the list to its end or raises the
 * new-message notice.
 */
#include "Chat/ChatViewModel.h"

#include "Chat/ChatTimelineFacts.h"
#include "Chat/ReadStatus.h"
#include "Conversation/ConversationRow.h"
#include "Conversation/Execution.h"
#include "Conversation/MessagePreview.h"
#include "Files/ConversationFiles.h"
#include "Messages/ChatWebLink.h"
#include "Messages/ExternalLinks.h"
#include "Runs/RunVocabulary.h"
#include "Store/AppStore.h"
#include "Style/ChatDates.h"

#include <QGuiApplication>
#include <QUrl>

#include <algorithm>
#include <utility>

ChatViewModel::ChatViewModel(QObject* parent) : QObject(parent), m_voice(new SpeechInput(this)) {
    m_timeline.setOwner(this, nullptr);
    connect(m_runState, &RunViewState::inspecting, this, &ChatViewModel::inspectProcess);
}

// Asks the opening, jump and paging work to stop through their stop sources. request_stop() does
// not wait for that work to finish.
ChatViewModel::~ChatViewModel() {
    m_opening.request_stop();
    m_jump.request_stop();
    m_paging.request_stop();
}

// Draft changes are watched apart from the other store signals, so typing runs followDraft() and
// not a full update(). Ends by setting the current path index again, because the route may have
// been known before the store was.
void ChatViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_timeline.setOwner(this, store);
    m_storeSignals.watch(m_store,
                         {&AppStore::matrixChanged, &AppStore::sessionChanged,
                          &AppStore::managersChanged, &AppStore::workersChanged,
                          &AppStore::readOnlyChanged, &AppStore::reconnectingChanged,
                          &AppStore::pathChanged, &AppStore::tasksChanged, &AppStore::teamsChanged},
                         this, &ChatViewModel::update);
    m_draftSignals.watch(m_store, {&AppStore::draftsChanged}, this, &ChatViewModel::followDraft);
    setPathIndex(m_pathIndex);
    emit storeChanged();
}

// Has no early return for an equal index: setStore() passes the current one again to get the
// update() that adopts the destination.
void ChatViewModel::setPathIndex(int index) {
    m_pathIndex = index;
    update();
    emit storeChanged();
}

// True only on the call that fills m_destination; once its id is set, later route changes on the
// path no longer affect this screen. A missing store, an index outside the path or a route without
// a room destination leaves it unset for a later update().
bool ChatViewModel::adoptDestination() {
    // The destination is copied once: the screen keeps it for as long as it is shown.
    if (!m_store || !m_destination.id.isEmpty() || m_pathIndex < 0 ||
        m_pathIndex >= m_store->path().size())
        return false;
    const RoomDestination* destination = m_store->path().at(m_pathIndex).destination();
    if (!destination)
        return false;
    m_destination = *destination;
    // openingRow() looks the position up by m_destination, so the copy above has to come first.
    m_readPosition = openingRow();
    return true;
}

// Dereferences m_store without a check, so callers need a store; adoptDestination() has tested for
// one. Outside a thread it also passes a callback that yields the main timeline's rows from the
// shared cache.
std::optional<ReadPosition> ChatViewModel::loadedReadPosition() {
    if (m_thread)
        return m_store->loadedReadPosition(m_destination);
    return m_store->loadedReadPosition(
        m_destination, [this] { return m_cache.rows(room(), agents(), std::nullopt); });
}

// Accepts a loaded position only when it names a row, as Divider and Unmarked do. Nothing loaded,
// or another kind, opens at the latest message.
ReadPosition ChatViewModel::openingRow() {
    const std::optional<ReadPosition> position = loadedReadPosition();
    const bool atRow = position && (position->kind == ReadPosition::Kind::Divider ||
                                    position->kind == ReadPosition::Kind::Unmarked);
    return atRow ? *position : ReadPosition::latest();
}

void ChatViewModel::setAccessibilitySize(bool accessibilitySize) {
    if (m_accessibilitySize == accessibilitySize)
        return;
    m_accessibilitySize = accessibilitySize;
    notify();
}

void ChatViewModel::setVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    notify();
    if (visible) {
        open();
        acknowledge();
    }
}

// The pointer leads into the store's room map and is borrowed: fetch it again after anything that
// may change the rooms. Null means no store, no destination yet or a room the store does not hold,
// so a non-null result also proves that m_store is set.
const ChatRoom* ChatViewModel::room() const {
    if (!m_store || m_destination.id.isEmpty())
        return nullptr;
    const auto found = m_store->matrix().rooms.constFind(m_destination.id);
    return found == m_store->matrix().rooms.cend() ? nullptr : &*found;
}

QSet<QString> ChatViewModel::agents() const {
    return m_store ? m_store->agentIDs() : QSet<QString>();
}

std::optional<QString> ChatViewModel::userID() const {
    if (!m_store || !m_store->session())
        return std::nullopt;
    return m_store->session()->userID();
}

// Depends on m_thread as well as the room, so entering or leaving a thread switches to another
// draft without the store changing. notify() checks for that.
QString ChatViewModel::key() const {
    return draftKey(m_destination.id, m_thread);
}

QString ChatViewModel::teamTitle(const QString& team) const {
    for (const Team& known : m_store ? m_store->teams() : QList<Team>())
        if (known.name == team && !known.teamName.value_or(QString()).isEmpty())
            return *known.teamName;
    return team;
}

void ChatViewModel::retrySync() {
    if (m_store)
        m_store->renewSyncRetry();
}

bool ChatViewModel::encryptedRoom() const {
    const ChatRoom* chat = room();
    return chat && chat->encrypted;
}

void ChatViewModel::setSearching(bool searching) {
    // These conditions guard opening only; closing the search is accepted in any state. A jump in
    // progress blocks opening, since m_locating or m_searchTarget is set.
    const bool enabled = m_ready && !encryptedRoom() && !m_locating && !m_searchTarget;
    if (m_searching == searching || (searching && !enabled))
        return;
    m_searching = searching;
    if (searching && m_searchSummary) {
        // A new search forgets the step the last hit revealed.
        m_searchSummary.reset();
        m_pendingToolJump = false;
        // The search summary is part of RowContext, so rows derived with the old one have to be
        // replaced.
        updateRows();
    }
    notify();
}

// Without a step there is no summary, and toolJump is ignored. m_searchTarget is set before the
// jump starts and keeps the search from being reopened until runJump() clears it.
void ChatViewModel::showSearchHit(const QString& event, const std::optional<QString>& step,
                                  bool toolJump) {
    m_searchSummary =
        step ? std::optional<SearchSummary>(SearchSummary{event, *step}) : std::nullopt;
    m_pendingToolJump = step && toolJump;
    m_searching = false;
    m_searchTarget = event;
    m_running.start(searchJump(event));
}

bool ChatViewModel::takeToolJump() {
    const bool pending = m_pendingToolJump;
    m_pendingToolJump = false;
    return pending;
}

// True while the search, the context sheet, the read status or the retraction confirmation is up.
// scrollGeometry() does not pin the list meanwhile.
bool ChatViewModel::timelineCovered() const {
    return m_searching || m_context || m_reading || m_retract;
}

bool ChatViewModel::assistantRoom() const {
    if (!m_store)
        return false;
    const QList<RoomDestination> rooms = m_store->assistantRooms();
    return std::any_of(rooms.begin(), rooms.end(), [&](const RoomDestination& destination) {
        return destination.id == m_destination.id;
    });
}

// Compares the whole last route, so a task or another room pushed above this screen makes it
// false.
bool ChatViewModel::inFront() const {
    return m_store && !m_store->path().isEmpty() &&
           m_store->path().last() == Route::room(m_destination);
}

std::optional<ManagerChatContext> ChatViewModel::secureInputContext() const {
    return m_searching ? std::nullopt : ManagerChatContext::make(m_store, m_destination.id);
}

// A draft with two or more targets addresses no run. Otherwise controlTarget() gets the single
// target if there is one, and the draft's own reply takes precedence over the thread: with reply A
// inside thread B, A is passed.
std::optional<Execution> ChatViewModel::selectedRun() const {
    const ChatRoom* chatRoom = room();
    if (!m_store || !chatRoom)
        return std::nullopt;
    const Draft composed = draft();
    const QStringList targets = composed.targets();
    if (targets.size() > 1)
        return std::nullopt;
    const QList<BoardTask>& tasks = m_store->tasks();
    // A task's or a team's room may address its lone run without a mention.
    const bool single = m_destination.team.has_value() ||
                        std::any_of(tasks.begin(), tasks.end(), [&](const BoardTask& task) {
                            return task.roomID == m_destination.id;
                        });
    const std::optional<QString> reply = composed.reply ? composed.reply : m_thread;
    return controlTarget(*chatRoom, m_store->active(m_destination.id),
                         targets.isEmpty() ? std::nullopt : std::optional(targets.first()), reply,
                         single);
}

Draft ChatViewModel::draft() const {
    if (!m_store)
        return Draft();
    return m_store->drafts().value(key(), Draft());
}

// The fresh transaction and the cleared failure fields are applied to a copy, so the caller's
// draft keeps its values. Code that must keep a transaction, such as a resend of the same message,
// cannot store its draft through here.
void ChatViewModel::setDraft(const Draft& draft) {
    if (!m_store)
        return;
    Draft edited = draft;
    edited.transaction = newTransactionID();
    edited.failed = false;
    edited.deliveryError.reset();
    edited.failedRoute.reset();
    edited.failedQueue.reset();
    const QString at = key();
    m_store->changeDrafts([&](QMap<QString, Draft>& drafts) { drafts.insert(at, edited); });
}

void ChatViewModel::setRoomError(std::optional<QString> error) {
    if (m_roomError == error)
        return;
    m_roomError = std::move(error);
    notify();
}

// Derives every group even when one flag changed, and relies on the comparisons to keep unaffected
// properties silent. Cheap to call twice: the second call finds equal groups and emits nothing.
void ChatViewModel::notify() {
    ++m_derivations;
    ChatState next;
    next.screen = deriveScreen();
    next.banners = deriveBanners();
    next.position = {QStringLiteral("已加载 %1 条消息").arg(m_timeline.count()), m_following,
                     m_locating, m_loadingHistory};
    next.sheets = deriveSheets();
    // The new state is in place before the first signal, so a handler that reads any property
    // during screenChanged() already sees the banners, position and sheets that belong with it.
    const ChatState previous = std::exchange(m_state, std::move(next));
    if (!(previous.screen == m_state.screen))
        emit screenChanged();
    if (!(previous.banners == m_state.banners))
        emit bannersChanged();
    if (!(previous.position == m_state.position))
        emit positionChanged();
    if (!(previous.sheets == m_state.sheets))
        emit sheetsChanged();
    // A thread opened or left puts another draft under the screen's key.
    if (takeDraft())
        emit draftChanged();
}

// Comparing also records the draft, so one change is reported once: whichever of notify() and
// followDraft() comes first gets true and emits draftChanged(), and the other gets false.
bool ChatViewModel::takeDraft() {
    // The stored draft, not draft(): a fresh one has a new transaction each time.
    const auto found =
        m_store ? m_store->drafts().constFind(key()) : QMap<QString, Draft>::const_iterator();
    std::optional<Draft> stored =
        m_store && found != m_store->drafts().constEnd() ? std::optional(*found) : std::nullopt;
    if (stored == m_storedDraft)
        return false;
    m_storedDraft = std::move(stored);
    return true;
}

// Editing text usually leaves the addressed run alone, and then the rows are not derived again. A
// changed mention or reply can select another run, which moves the row carrying its controls.
void ChatViewModel::followDraft() {
    if (!takeDraft())
        return;
    // Only the control row reads the draft, through the run it addresses.
    if (selectedRun() != m_selected)
        updateRows();
    emit draftChanged();
}

ChatState::Screen ChatViewModel::deriveScreen() const {
    ChatState::Screen screen;
    const ChatRoom* chat = room();
    screen.visible = m_visible;
    screen.key = key();
    screen.thread = threadText();
    screen.title = m_destination.name;
    // A target with a team is that team's assistant, a target alone is the platform assistant, and
    // a room without a target shows its member count, 0 while the room is not loaded.
    if (m_destination.target && m_destination.team)
        screen.subtitle = QStringLiteral("团队助手 · ") + teamTitle(*m_destination.team);
    else if (m_destination.target)
        screen.subtitle = QStringLiteral("平台助手");
    else
        screen.subtitle =
            QString::number(chat ? chat->members.size() : 0) + QStringLiteral(" 位成员");
    screen.ready = m_ready;
    screen.encrypted = encryptedRoom();
    screen.assistant = assistantRoom();
    // Read-only is tested first, so such a room keeps its notice even when it is encrypted or
    // being searched.
    if (m_store && m_store->readOnly().contains(m_destination.id))
        screen.bottomSlot = ChatChoice::BottomSlot::ReadOnly;
    else if (screen.encrypted || m_searching)
        screen.bottomSlot = ChatChoice::BottomSlot::Nothing;
    else
        screen.bottomSlot = ChatChoice::BottomSlot::Composer;
    screen.leaveThreadVisible = m_thread && !m_searching;
    screen.toolsVisible = m_ready && screen.assistant && !m_searching && !m_thread;
    screen.searchEnabled = m_ready && !screen.encrypted && !m_locating && !m_searchTarget;
    screen.searching = m_searching;
    screen.readingVisible = m_reading.has_value();
    screen.retractVisible = m_retract.has_value();
    screen.contextVisible = m_context;
    screen.memberName = memberName();
    screen.memberID = memberID();
    screen.memberRow = memberRow();
    screen.squadSent = m_squadSent;
    screen.accessibilitySize = m_accessibilitySize;
    screen.webLink = m_webLink;
    return screen;
}

ChatState::Banners ChatViewModel::deriveBanners() const {
    ChatState::Banners banners;
    const ChatRoom* chat = room();
    const bool reconnecting = m_store && m_store->reconnecting();
    banners.roomError = m_roomError.value_or(QString());
    banners.syncFailing = m_store && m_store->syncError();
    if (m_store && m_store->syncLimitedUntil())
        banners.syncLimitedUntil = QDateTime::fromMSecsSinceEpoch(*m_store->syncLimitedUntil());
    banners.errorVisible = m_store && !reconnecting && m_roomError.has_value();
    // The failed receipt matters only while its event is still the latest and is not marked read.
    // A newer message ends the banner, since a receipt for that one supersedes it. The last
    // condition can use m_store because chat is null without a store.
    banners.readBannerVisible = m_failedRead && chat && chat->latestEventID() == m_failedRead &&
                                chat->fullyRead != m_failedRead && !reconnecting && m_following &&
                                !m_thread && !m_searching && !m_roomError &&
                                !m_store->readOnly().contains(m_destination.id);
    banners.readRetryEnabled = !m_marking;
    // Messages already loaded suppress this notice, so a room with cached content shows that
    // content while it gets ready.
    banners.connectingVisible = m_store && !reconnecting && !m_ready && !m_roomError &&
                                (!chat || chat->messages().isEmpty());
    // An unavailable reading position offers the return even while following or in a thread. A
    // highlighted row or a position other than the latest does so only in the main timeline when
    // it is not following.
    const bool shows = m_readPosition.kind == ReadPosition::Kind::Unavailable ||
                       ((m_highlighted || m_readPosition.kind != ReadPosition::Kind::Latest) &&
                        !m_following && !m_thread);
    // An open search hides the button in each case. Otherwise a thread shows it for new messages,
    // and the main timeline shows it whenever the person has scrolled away, once the room is ready
    // and no jump is running.
    banners.returnVisible = !m_searching && (shows || (m_thread && m_newMessages) ||
                                             (!m_thread && m_ready && !m_following && !m_locating));
    banners.returnText = m_newMessages ? QStringLiteral("新消息") : QStringLiteral("回到最新");
    if (!chat || !chat->previousBatch)
        banners.historyHeader = ChatChoice::HistoryHeader::NoHistory;
    else if (m_loadingHistory)
        banners.historyHeader = ChatChoice::HistoryHeader::LoadingHistory;
    else if (m_failedHistoryCursor == chat->previousBatch)
        banners.historyHeader = ChatChoice::HistoryHeader::RetryHistory;
    else
        banners.historyHeader = ChatChoice::HistoryHeader::PullHistory;
    return banners;
}

// The lists are built only while their sheet is open, because notify() runs this on each call and
// the context lists go through the room's whole conversation. Closing a sheet therefore empties
// its lists.
ChatState::Sheets ChatViewModel::deriveSheets() {
    ChatState::Sheets sheets;
    sheets.contextGalleryKey = contextGalleryKeyOf();
    if (m_reading)
        sheets.readingLines = readingLinesOf();
    if (m_context) {
        sheets.contextMembers = contextMembersOf();
        sheets.contextTasks = contextTasksOf();
        sheets.contextActivity = contextActivityOf();
        sheets.contextFiles = contextFilesOf();
        sheets.contextGallery = contextGalleryOf();
    }
    return sheets;
}

void ChatViewModel::update() {
    // A screen shown before its store and route arrived opens now.
    if (adoptDestination()) {
        emit storeChanged();
        if (m_visible)
            QMetaObject::invokeMethod(
                this, [this] { open(); }, Qt::QueuedConnection);
    }
    const ChatRoom* chat = room();
    const std::optional<QString> latest = chat ? chat->latestEventID() : std::nullopt;
    // Only a room that had opened and was ready counts as left; one that has not loaded yet stays
    // in its connecting state. Clearing m_ready keeps later updates from setting the error again.
    if (m_opened && !chat && m_ready) {
        m_ready = false;
        m_roomError = QStringLiteral("你已离开这个房间。");
    }
    // The rows go first because latestChanged() searches the timeline for the person's own message
    // and may pin the list to its new end.
    updateRows();
    if (latest != m_latest) {
        const std::optional<QString> previous = m_latest;
        m_latest = latest;
        latestChanged(previous);
    }
    notify();
}

// Decides whether a changed latest event is news. If so, the list is pinned while it follows the
// end, and otherwise the new-message notice is raised.
void ChatViewModel::latestChanged(const std::optional<QString>& previous) {
    const ChatRoom* chat = room();
    if (!m_ready || !m_latest || !chat)
        return;
    const auto& events = chat->events();
    const auto found = events.constFind(*m_latest);
    if (m_latest == previous || found == events.cend())
        return;
    // A latest event older than the previous one is not news. If the previous event has timestamp
    // 2000 and the new latest has 1500, nothing happens; equal timestamps go on. A missing
    // timestamp counts as 0.
    if (previous && events.contains(*previous) &&
        events.value(*previous).origin_server_ts.value_or(0) > found->origin_server_ts.value_or(0))
        return;
    // In a thread, a message the person has just sent there is already among the rows and needs no
    // notice. Any other new event falls through to m_newMessages, as pinning is for the main
    // timeline.
    if (m_thread) {
        const QList<TimelineRow> rows = m_timeline.rows();
        const auto own = std::find_if(rows.begin(), rows.end(), [&](const TimelineRow& row) {
            return row.layout == RowKind::Layout::Mine && row.messageID == m_latest;
        });
        if (own != rows.end())
            return;
    }
    if (m_following && !m_thread && !m_locating && !m_loadingHistory) {
        requestPin();
        acknowledge();
        return;
    }
    m_newMessages = true;
}

// Several targets set in one turn share one queued jump, and the last one wins because runJump()
// reads m_scrollTarget when it runs. Passing no target cancels a waiting jump: it still runs but
// returns at once.
void ChatViewModel::setScrollTarget(std::optional<QString> target) {
    m_scrollTarget = std::move(target);
    notify();
    if (!m_scrollTarget || m_jumpScheduled)
        return;
    // The jump runs once the view has taken in the rows of this turn.
    m_jumpScheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { runJump(); }, Qt::QueuedConnection);
}

void ChatViewModel::runJump() {
    m_jumpScheduled = false;
    if (!m_scrollTarget)
        return;
    const QString target = *m_scrollTarget;
    // The target may be an event id, a row id or "bottom", while the list is addressed by row id.
    // An unknown target stays as it is, finds no index below and scrolls nowhere.
    QString rowID = target;
    for (const TimelineRow& row : m_timeline.rows())
        if (row.messageID == target || row.id == target) {
            rowID = row.id;
            break;
        }
    // A row can stand for several events, and the loop above compares only its main message. The
    // cached conversation rows list all their event ids, which finds the row containing the
    // others.
    if (const auto message = messageOfRow(target); !message && room()) {
        for (const ConversationRow& row : m_cache.rows(room(), agents(), m_thread))
            if (row.eventIDs.contains(target)) {
                rowID = row.id();
                break;
            }
    }
    m_following = target == u"bottom";
    // Recognises the jump that places the reading position while the room opens. That row is not
    // highlighted, unlike one reached by a search hit or a quoted message.
    const bool openingJump = m_locating && m_readPosition.kind != ReadPosition::Kind::Latest &&
                             m_readPosition.kind != ReadPosition::Kind::Unavailable &&
                             m_readPosition.event == target;
    if (m_following || openingJump)
        m_highlighted.reset();
    else
        m_highlighted = rowID;
    // Only a jump the person makes within a settled timeline is animated; opening, locating and
    // returning to the end place the list directly.
    const bool animated = !m_following && !m_locating;
    if (m_following) {
        requestPin();
    } else {
        // At accessibility sizes the event the screen opened for, and a search hit, stand 5
        // points below the top, where the eye starts on a screen of few lines.
        const bool top = m_accessibilitySize && (m_searchTarget || m_destination.event == target);
        const int index = listIndex(rowID);
        if (index >= 0)
            emit scrollRequested(index, top ? Placement::Top : Placement::Centre, animated,
                                 top ? 5 : 0);
    }
    // A located jump ends here; a return to the latest taken meanwhile still follows.
    if (m_locating) {
        m_following = target == u"bottom";
        m_locating = false;
        m_newMessages = false;
    }
    m_scrollTarget.reset();
    m_searchTarget.reset();
    // Derived after the highlight has changed, as rows read it through RowContext. The receipt is
    // tried last, once the targets are cleared and the state announced.
    updateRows();
    notify();
    if (m_following)
        acknowledge();
}

// A failed search jump is repeated with its own event; any other error opens the room again.
void ChatViewModel::retryError() {
    if (const std::optional<QString> failed = m_failedSearchTarget) {
        m_searchTarget = failed;
        m_running.start(searchJump(*failed));
        return;
    }
    open();
}

// Goes back to the row the thread was entered from, or to the thread's root when no origin was
// kept. The main timeline's rows have to be in place before the jump looks for that row.
void ChatViewModel::leaveThread() {
    const std::optional<QString> root = m_thread;
    m_thread.reset();
    updateRows();
    setScrollTarget(m_threadOrigin ? m_threadOrigin : root);
    m_threadOrigin.reset();
}

void ChatViewModel::returnToLatest() {
    m_thread.reset();
    // An unavailable position would keep the return button visible even at the end of the list, so
    // it is dropped along with the error shown for it.
    if (m_readPosition.kind == ReadPosition::Kind::Unavailable) {
        m_readPosition = ReadPosition::latest();
        m_roomError.reset();
    }
    m_newMessages = false;
    updateRows();
    setScrollTarget(QStringLiteral("bottom"));
}

void ChatViewModel::requestPin() {
    if (m_pinning)
        return;
    // Rows held back join before the pin; otherwise the list would scroll to the end of a
    // shortened timeline.
    m_timeline.showHeld();
    m_pinning = true;
    emit pinRequested();
    m_pinning = false;
}

// Rounds first, so sub-pixel layout noise does not cause a pin: a gap of 1.4 rounds to 1 and is
// left alone, 1.5 rounds to 2 and is not. The absolute value counts overshoot as well.
bool ChatViewModel::needsRepin(double bottomGap) {
    return std::abs(std::round(bottomGap)) > 1;
}

// With a viewport of 600, content of 2000 from origin 0 and fraction 0.5, an item of height 100 at
// 1000 gives 1000 + 50 - 300 = 750. At 1800 it gives 1550, which is clamped to the last offset,
// 1400. Content shorter than the viewport gives originY; the max() keeps the clamp bounds in
// order, which std::clamp requires.
double ChatViewModel::anchoredContentY(double itemY, double itemHeight, double viewport,
                                       double originY, double contentHeight, double fraction) {
    const double wanted = itemY + itemHeight * fraction - viewport * fraction;
    const double last = originY + std::max(0.0, contentHeight - viewport);
    return std::clamp(wanted, originY, last);
}

// A touch or fling takes over following: it holds only if the list is within the bottom threshold
// at that moment. History is paged once, when the movement ends near the top, and not on each
// report during it.
void ChatViewModel::scrollPhase(bool interacting, double bottomGap, double topGap) {
    const bool wasInteracting = m_interacting;
    m_interacting = interacting;
    if (interacting) {
        showHeldRows();
        m_readingProcess = false;
        m_following = atBottom(bottomGap);
    } else if (wasInteracting && atTop(topGap)) {
        pageBack(false);
    }
    notify();
}

void ChatViewModel::scrollGeometry(double bottomGap) {
    const bool bottom = atBottom(bottomGap);
    // Being near the end is not enough to resume following. The person must be scrolling, have
    // opened a process there, or be following already, so a jump that happens to land near the end
    // does not start it.
    if (bottom && (m_interacting || m_following || m_readingProcess)) {
        // Geometry is reported often, so the state is derived again only when following resumes or
        // the new-message notice clears. The receipt is tried on each report.
        const bool came = !m_following || m_newMessages;
        m_readingProcess = false;
        m_following = true;
        m_newMessages = false;
        if (came)
            notify();
        acknowledge();
        return;
    }
    if (!bottom && m_interacting && m_following) {
        m_following = false;
        notify();
        return;
    }
    // A pin now would compete with a history page or a jump that is placing the list, or would
    // move a timeline that is covered or not in front.
    const bool track = m_ready && !m_loadingHistory && !m_locating && !m_thread &&
                       !timelineCovered() && !m_scrollTarget && inFront();
    if (track && m_following && !m_interacting && needsRepin(bottomGap))
        requestPin();
}

void ChatViewModel::showHeldRows() {
    m_timeline.showHeld();
}

int ChatViewModel::listIndex(const QString& row) {
    if (m_timeline.indexOf(row) < 0)
        m_timeline.showHeld();
    return m_timeline.indexOf(row);
}

// Expanding a process makes the content grow, and a list still following would be pinned away from
// what was just opened. m_readingProcess lets following resume at the end without a touch.
void ChatViewModel::inspectProcess() {
    if (!m_following)
        return;
    m_readingProcess = true;
    m_following = false;
    notify();
}

QString ChatViewModel::replyRow() const {
    const std::optional<QString> reply = draft().reply;
    if (!reply)
        return QString();
    for (const TimelineRow& row : m_timeline.rows())
        if (row.messageID == *reply || row.id == *reply)
            return row.id;
    return QString();
}

// Must run before the keyboard shrinks the viewport, as it records whether the reply row was
// visible then. A following list is left out because it stays at its end.
void ChatViewModel::keyboardWillShow(bool replyOnScreen) {
    m_visibleReply.reset();
    if (m_following || !draft().reply || !inFront() || !replyOnScreen)
        return;
    m_visibleReply = draft().reply;
}

void ChatViewModel::keyboardDidShow(bool composerFocused) {
    // Taken and cleared in one step, so a remembered reply serves one keyboard appearance even
    // when the checks below reject it. Comparing it with the draft rejects a reply changed while
    // the keyboard was rising.
    const std::optional<QString> reply = std::exchange(m_visibleReply, std::nullopt);
    if (!composerFocused || m_following || !reply || draft().reply != reply || !inFront())
        return;
    const int index = listIndex(replyRow());
    if (index >= 0)
        emit scrollRequested(index, Placement::Top, false, m_accessibilitySize ? 5 : 0);
}

// Keeps a copy of the message, so the sheet stays open when the rows change. A row without a
// message opens nothing.
void ChatViewModel::openReading(const QString& row) {
    m_reading = messageOfRow(row);
    notify();
}

void ChatViewModel::closeReading() {
    m_reading.reset();
    notify();
    acknowledge();
}

QList<ReadStatusLine> ChatViewModel::readingLinesOf() const {
    const ChatRoom* chat = room();
    if (!m_reading || !chat || !m_store)
        return {};
    const QList<ChatMessage> messages = chat->messages();
    // Looks the message up again by id so that receipts are computed from the room's current copy
    // and not from the one kept at opening. If it has left the room, the sheet has no lines.
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [&](const ChatMessage& m) { return m.id == m_reading->id; });
    if (found == messages.end())
        return {};
    const bool group = m_store->matrix().usesGroupReadStatus(m_destination.id, assistantRoom());
    return readStatusLines(chat->readers(*found, agents(), m_store->humanIDs(), group),
                           chat->supplementReceipts(*found), group, chat->members);
}

void ChatViewModel::openContext() {
    m_context = true;
    notify();
}

void ChatViewModel::closeContext() {
    m_context = false;
    notify();
    acknowledge();
}

QList<ContextMember> ChatViewModel::contextMembersOf() const {
    QList<ContextMember> members;
    const ChatRoom* chat = room();
    if (!chat || !m_store)
        return members;
    // QMap keeps its keys in plain ascending order.
    for (auto member = chat->members.cbegin(); member != chat->members.cend(); ++member)
        members.append({.id = member.key(),
                        .name = member.value().isEmpty() ? member.key() : member.value(),
                        .role = m_store->memberRole(member.key(), m_destination.id)});
    return members;
}

QList<ContextTask> ChatViewModel::contextTasksOf() const {
    QList<ContextTask> tasks;
    if (!m_store)
        return tasks;
    QList<BoardTask> listed;
    // An assistant's room is not tied to tasks by room id, so its list comes from the tasks
    // recorded for the conversation; other rooms list the tasks that name them.
    if (assistantRoom()) {
        listed = m_store->conversationTasks().list(m_store->tasks(), m_destination.id);
    } else {
        for (const BoardTask& task : m_store->tasks())
            if (task.roomID == m_destination.id)
                listed.append(task);
    }
    for (const BoardTask& task : listed)
        tasks.append({.id = task.id, .title = task.title});
    return tasks;
}

QList<ContextActivity> ChatViewModel::contextActivityOf() {
    QList<ContextActivity> activity;
    const ChatRoom* chat = room();
    if (!chat)
        return activity;
    // Outside a thread the timeline's own rows are the whole conversation.
    const QList<ConversationRow> rows =
        m_thread ? conversationRows(*chat, agents()) : m_cache.rows(chat, agents(), std::nullopt);
    const QLocale locale = chatLocale();
    // Takes the last five rows, oldest first: 12 rows start at index 7. With 3 rows the signed
    // difference is -2, and max() turns it into 0.
    for (qsizetype at = std::max<qsizetype>(0, rows.size() - 5); at < rows.size(); ++at) {
        const ChatMessage& message = rows.at(at).message;
        activity.append({.id = rows.at(at).id(),
                         .name = chat->members.value(message.sender, message.sender),
                         .time = chatTimeText(message.timestamp, locale),
                         .summary = activitySummary(rows.at(at))});
    }
    return activity;
}

QString ChatViewModel::activitySummary(const ConversationRow& row) {
    if (row.process)
        return run::statusTitle(*row.process) + QStringLiteral(" · ") +
               run::actionTitle(*row.process);
    return listSummary(row.message);
}

RoomFiles ChatViewModel::contextRoomFiles() const {
    const ChatRoom* chat = room();
    if (!chat || !m_store)
        return {};
    return roomFiles(conversationRows(*chat, agents()), m_store->teams());
}

QList<BrowserFile> ChatViewModel::contextFilesOf() const {
    return contextRoomFiles().items;
}

bool ChatViewModel::contextGalleryOf() const {
    return contextRoomFiles().photos.size() >= 2;
}

QString ChatViewModel::contextGalleryKeyOf() const {
    const std::optional<QUuid> dashboard =
        m_store && m_store->session() ? m_store->session()->dashboardID() : std::nullopt;
    return dashboard ? dashboard->toString(QUuid::WithoutBraces) : QString();
}

// Activity entries name rows of the main timeline, so the thread is left and the rows derived
// before the jump. setScrollTarget() calls notify(), which also announces the closed sheet.
void ChatViewModel::openActivity(const QString& row) {
    m_context = false;
    m_thread.reset();
    updateRows();
    setScrollTarget(row);
}

void ChatViewModel::openTask(const QString& task) {
    m_context = false;
    notify();
    if (!m_store)
        return;
    m_store->push(Route::task(task));
}

// Tries the in-app preview first, then mentions, and hands the rest to the system. A mention link
// returns even when its row is no longer shown, so it is not passed outside the app.
void ChatViewModel::openLink(const QString& row, const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    if (const auto web = ChatWebLink::from(url, LinkSettings::stored())) {
        m_webLink = web->id.toString(QUrl::FullyEncoded);
        notify();
        return;
    }
    if (url.scheme() == QLatin1String(MessageMentions::kScheme)) {
        for (const TimelineRow& shown : m_timeline.rows())
            if (shown.id == row) {
                m_member = shown.mentions.member(url);
                m_memberRow = row;
                notify();
            }
        return;
    }
    openExternally(url);
}

void ChatViewModel::setSquadSent(bool sent) {
    if (m_squadSent == sent)
        return;
    m_squadSent = sent;
    notify();
}

// With an area of 800 and a gap of 8, an item from 100 to 140 has its middle in the upper half, so
// the result is 148. For an item from 600 to 640 and a height of 200 it is 800 - 208 - 200 = 392,
// which ends 8 above the item. An item far below the area leaves the floating part at the area's
// bottom edge.
double ChatViewModel::floatingTop(double itemTop, double itemBottom, double height, double area,
                                  double gap) {
    if (floatsBelow(itemTop, itemBottom, area))
        return std::max(0.0, itemBottom + gap);
    return area - std::max(0.0, area - itemTop + gap) - height;
}

void ChatViewModel::closeWebLink() {
    m_webLink.clear();
    notify();
}

// m_memberRow keeps its old value; memberRow() returns it only while m_member is set.
void ChatViewModel::closeMember() {
    m_member.reset();
    notify();
}
