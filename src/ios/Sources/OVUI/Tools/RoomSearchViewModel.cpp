/*
 * Runs the search panel of one chat. setText() and proceed() change the query and call restart(),
 * which stops the running search() and starts another with a copy of the query and a fresh stop
 * token. search() fetches a page of server hits, or once those are exhausted a page of supplement
 * events, and stores it with its cursor. matches() then filters the loaded room together with all
 * fetched events, and rows() formats the hits. After each await, search() must check its token and
 * query before it stores anything.
 */
#include "Tools/RoomSearchViewModel.h"

#include "Chat/ChatViewModel.h"
#include "Errors/Attempt.h"
#include "Runs/RunVocabulary.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"
#include "Style/ChatDates.h"
#include "Text/Graphemes.h"
#include "Text/MarkdownText.h"
#include "Tools/HTTPStatus.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

RoomSearchViewModel::RoomSearchViewModel(QObject* parent) : QObject(parent) {}

RoomSearchViewModel::~RoomSearchViewModel() {
    // A resumed search() tests its token before it reads a member, so this request keeps it from
    // using a destroyed object.
    m_task.request_stop();
}

void RoomSearchViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store, {&AppStore::matrixChanged, &AppStore::readOnlyChanged}, this,
                         &RoomSearchViewModel::changed);
    emit inputsChanged();
    emit changed();
}

void RoomSearchViewModel::setChat(ChatViewModel* chat) {
    if (m_chat == chat)
        return;
    m_chat = chat;
    m_chatSignals.watch(chat, {&ChatViewModel::screenChanged, &ChatViewModel::positionChanged},
                        this, &RoomSearchViewModel::changed);
    emit inputsChanged();
    emit changed();
}

// The pointer leads into the store's map and is not to be kept across an await; search() copies
// the id and looks the room up again.
const ChatRoom* RoomSearchViewModel::room() const {
    if (!m_store || !m_chat)
        return nullptr;
    const auto found = m_store->matrix().rooms.constFind(m_chat->roomID());
    return found == m_store->matrix().rooms.constEnd() ? nullptr : &*found;
}

void RoomSearchViewModel::setText(const QString& text) {
    // The text is cut before the comparison, so typing past the 256th character neither changes
    // the query nor restarts the search.
    const QString cut = graphemePrefix(text, kMaxText);
    if (cut == m_query.text)
        return;
    // Attempt 0 marks freshly typed text, which search() delays. The term's server hits and cursor
    // go, while supplement pages stay, as they are fetched without a term.
    m_query = {cut, 0};
    m_remote.clear();
    m_next.reset();
    m_failure.reset();
    m_searched = false;
    restart();
}

void RoomSearchViewModel::proceed() {
    if (m_busy)
        return;
    // The higher attempt makes the query differ from the one an earlier search captured, and lets
    // the new search skip the pause.
    ++m_query.attempt;
    restart();
}

void RoomSearchViewModel::restart() {
    m_task.request_stop();
    // A stop source cannot be reset once a stop was requested, so each search gets its own.
    m_task = std::stop_source();
    emit changed();
    m_running.start(search(m_query, m_task.get_token()));
}

QCoro::Task<> RoomSearchViewModel::search(RoomSearchQuery captured, std::stop_token stop) {
    const QString term = captured.text.trimmed();
    const ChatRoom* current = room();
    // The server is asked only for terms of two or more characters in a room that is not
    // read-only. m_busy is cleared here because a stopped predecessor returns without doing so.
    if (!current || graphemeCount(term) < 2 || m_store->readOnly().contains(current->id)) {
        m_busy = false;
        emit changed();
        co_return;
    }
    const QString roomID = current->id;
    m_busy = true;
    emit changed();
    // Each keystroke restarts the search, so only the text that stands for 280 ms reaches the
    // server. A stopped search leaves m_busy alone, as its successor now sets it.
    if (captured.attempt == 0 &&
        (!co_await m_store->clock().sleep(280ms, stop) || stop.stop_requested()))
        co_return;
    // Runs for the first page and while a cursor remains. If page one brings a cursor, the search
    // ends there; the next proceed() loads page two, and if that is the last, the same run goes on
    // to the supplements.
    if (!m_searched || m_next) {
        std::optional<AppStore::SearchPage> page;
        const Failure failure =
            co_await attempt(m_store->searchMessages(roomID, term, m_next, m_remote, stop), page);
        if (stop.stop_requested() || m_query != captured)
            co_return;
        if (failure) {
            fail(failure, false);
            co_return;
        }
        // The events passed in are replaced by those returned, unlike the supplement pages further
        // down, which are appended.
        m_remote = page->events;
        m_next = page->next;
        m_searched = true;
        if (m_next) {
            m_failure.reset();
            m_busy = false;
            emit changed();
            co_return;
        }
    }
    const ChatRoom* now = room();
    // The first supplement page starts at the room's own previousBatch, later ones at the cursor
    // of the page before. Without a cursor there is nothing left to fetch.
    const std::optional<QString> cursor =
        m_supplements ? m_supplements->next : (now ? now->previousBatch : std::nullopt);
    if (!cursor) {
        m_failure.reset();
        m_busy = false;
        emit changed();
        co_return;
    }
    std::optional<AppStore::SearchPage> page;
    const Failure failure =
        co_await attempt(m_store->searchSupplements(roomID, *cursor, stop), page);
    if (stop.stop_requested() || m_query != captured)
        co_return;
    if (failure) {
        fail(failure, true);
        co_return;
    }
    QList<MatrixEvent> events = m_supplements ? m_supplements->events : QList<MatrixEvent>();
    events.append(page->events);
    m_supplements = Supplements{std::move(events), page->next};
    m_failure.reset();
    m_busy = false;
    emit changed();
}

// Cursors and m_searched are left as they were, so proceed() repeats the very request that failed.
void RoomSearchViewModel::fail(const std::exception_ptr& failure, bool supplement) {
    const std::optional<int> status = httpStatus(failure);
    // These three statuses are reported as the search or supplement function being unavailable;
    // everything else gets the general connection message.
    if (status == 400 || status == 404 || status == 405)
        m_failure = supplement ? u"无法补查群聊补充消息"_s : u"服务端全文搜索不可用"_s;
    else
        m_failure = connectionMessage(failure);
    m_busy = false;
    emit changed();
}

const QList<ChatMessage>& RoomSearchViewModel::matches() const {
    static const QList<ChatMessage> none;
    const ChatRoom* current = room();
    if (!current)
        return none;
    QList<MatrixEvent> found = m_remote;
    if (m_supplements)
        found.append(m_supplements->events);
    const std::optional<QUuid> revision = current->messageRevision();
    // A room without a revision cannot be recognised as unchanged, so its hits are computed anew
    // on each call. The returned reference holds until the next rebuild of the memo.
    if (!m_memo || !revision || m_memo->revision != revision || m_memo->room != current->id ||
        m_memo->term != term() || m_memo->found != found.size())
        m_memo = Memo{revision, current->id, term(), found.size(),
                      searchMatches(*current, term(), found)};
    return m_memo->hits;
}

QString RoomSearchViewModel::scope() const {
    const QString label = !m_searched   ? u"仅已加载"_s
                          : m_largeText ? u"本会话"_s
                                        : u"本会话索引和已加载"_s;
    return label + u" · "_s + QString::number(matches().size()) + u" 条"_s;
}

bool RoomSearchViewModel::moreAfter() const {
    return m_searched && (m_next || (m_supplements && m_supplements->next));
}

bool RoomSearchViewModel::continueVisible() const {
    // A failure alone is enough to show the button, which then reads "重试".
    return m_failure || m_next || (m_searched && m_supplements && m_supplements->next);
}

bool RoomSearchViewModel::olderVisible() const {
    const ChatRoom* current = room();
    // Older history is offered only when no further server page is known and no search is running.
    return current && current->previousBatch && !moreAfter() && !m_busy;
}

QString RoomSearchViewModel::olderText() const {
    return loadingHistory() ? u"加载中…"_s : u"搜索更早消息"_s;
}

bool RoomSearchViewModel::loadingHistory() const {
    return m_chat && m_chat->loadingHistory();
}

void RoomSearchViewModel::loadOlder() {
    if (m_chat && !loadingHistory())
        m_chat->pageBack(false);
}

void RoomSearchViewModel::select(const QString& id) {
    if (!m_chat || loadingHistory())
        return;
    const QList<ChatMessage>& hits = matches();
    const auto hit = std::find_if(hits.begin(), hits.end(),
                                  [&](const ChatMessage& message) { return message.id == id; });
    // An id that is no longer among the hits is still passed on, just without a step to open.
    const std::optional<RunProcess::Step> step =
        hit == hits.end() ? std::nullopt : matchingStep(*hit, term());
    // A thinking step opens in place; only at large text sizes is it worth the scroll.
    m_chat->showSearchHit(id, step ? std::optional(step->id) : std::nullopt,
                          step && (!step->thinking() || m_largeText));
}

RoomSearchHit RoomSearchViewModel::row(const ChatMessage& hit) const {
    const ChatRoom* current = room();
    const QString trimmed = term();
    const std::optional<RunProcess::Step> step = matchingStep(hit, trimmed);
    const bool failed = step && step->failed();
    std::optional<QString> exit = step ? run::exitLabel(*step) : std::nullopt;
    // The prefix needs an exit label; a failed step without one is marked by exitFailed alone.
    if (exit && failed)
        exit = u"失败 · "_s + *exit;
    std::optional<QString> hint;
    if (step) {
        hint = run::commandSearchHint(*step);
        if (!hint)
            hint = run::targetSummary(*step);
    }
    // The excerpt reads as the bubble does: Markdown marks and link targets are no text.
    QString source = markdownPlainText(hit.body).value_or(hit.body);
    // The term was found in the tool's name, so the excerpt shows the tool: its operation label if
    // that contains the term, otherwise the raw name.
    if (hint) {
        if (const auto tool = step->toolName()) {
            const QString operation = run::toolLabel(*tool).operation;
            source = operation.contains(trimmed, Qt::CaseInsensitive) ? operation : *tool;
        }
    }
    // If stripping the Markdown removed the term, as with one found only in a link target, the
    // excerpt is the first 50 characters with an empty match.
    const RoomSearchSnippet snippet = RoomSearchSnippet::make(source, trimmed);
    const QString name = current && !current->members.value(hit.sender).isEmpty()
                             ? current->members.value(hit.sender)
                             : hit.sender;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(hit.timestamp);
    // A desktop session's bare C locale would read as English dates.
    const QLocale locale = chatLocale();
    QStringList value;
    if (exit)
        value.append(*exit);
    if (hint)
        value.append(*hint);
    // Tells hits the room has loaded from those known only through the server.
    const bool local = current && current->events().contains(hit.id);
    return {.id = hit.id,
            .name = name,
            .date = chatDayText(hit.timestamp, locale) + u' ' + chatTimeText(hit.timestamp, locale),
            .exitLabel = exit.value_or(QString()),
            .exitFailed = failed,
            .hint = hint.value_or(QString()),
            .before = snippet.before,
            .match = snippet.match,
            .after = snippet.after,
            .accessibleName = snippet.before + snippet.match + snippet.after + u"，"_s + name +
                              u"，"_s + locale.toString(date, QLocale::LongFormat),
            .accessibleValue = value.join(u"，"_s),
            .identifier = (local ? u"search.local."_s : u"search.remote."_s) + hit.id};
}

QList<RoomSearchHit> RoomSearchViewModel::rows() const {
    QList<RoomSearchHit> list;
    if (!hasTerm())
        return list;
    // row() must not call matches(), which could rebuild the list being walked.
    for (const ChatMessage& hit : matches())
        list.append(row(hit));
    return list;
}
