/*
 * Computes where the tools strip sits and runs the notice for newly created tasks. Store, chat and
 * panel changes feed `updateActive`, and new creations pass through `m_activity` before a notice
 * starts, which happens only while the strip is active. A notice is a coroutine with its own stop
 * source, so a newer notice, deactivation or destruction can end it.
 */
#include "Tools/ConversationToolsViewModel.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

ConversationToolsViewModel::ConversationToolsViewModel(QObject* parent) : QObject(parent) {}

ConversationToolsViewModel::~ConversationToolsViewModel() {
    m_noticeTask.request_stop();
}

// The clamp keeps the top between 6 and 6 plus the range. At height 544 the range is 400, so
// position 0.25 gives 106, and a drag of -150 stops at 6.
double ConversationToolsViewModel::top(double height, double position, double drag) {
    const double span = range(height);
    return 6 + std::min(std::max(position * span + drag, 0.0), span);
}

double ConversationToolsViewModel::dropped(double height, double position, double translation) {
    const double span = range(height);
    // Without room to move, the position is kept and the division by zero avoided.
    if (span <= 0)
        return position;
    return std::min(std::max(position + translation / span, 0.0), 1.0);
}

// x moves with the square of `t` while y moves evenly, which bends the path. At width 400 and `t`
// 0.5, x is 244.5 and scale 0.59; opacity stays 1 until `t` reaches 0.75, then falls to 0.
QVariantMap ConversationToolsViewModel::flight(double t, double width, double height,
                                               double anchor) {
    t = std::min(std::max(t, 0.0), 1.0);
    return {{u"x"_s, width / 2 + t * t * ((width - 22) - width / 2)},
            {u"y"_s, (height - 24) + t * (anchor - (height - 24))},
            {u"scale"_s, 1 - 0.82 * t},
            {u"opacity"_s, std::min((1 - t) * 4, 1.0)}};
}

QString ConversationToolsViewModel::detail(qsizetype count) {
    return count == 1 ? u"任务已创建，进展会通知"_s
                      : QString::number(count) + u" 个任务已创建，进展会通知"_s;
}

void ConversationToolsViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store,
                         {&AppStore::conversationTasksChanged, &AppStore::sceneActiveChanged}, this,
                         &ConversationToolsViewModel::storeChanged);
    if (store && !m_started) {
        // Set before `storeChanged` below, which may pass creations to `m_activity`; later entry
        // times come from `setActive`.
        m_started = true;
        m_activity.enteredAt = store->clock().now();
    }
    emit inputsChanged();
    storeChanged();
}

void ConversationToolsViewModel::setRoomID(const QString& room) {
    if (m_room == room)
        return;
    m_room = room;
    // Taking the new room's list directly, without `creationsChanged`, means that switching rooms
    // does not itself start a notice.
    m_creations = m_store ? m_store->conversationTasks().creations.value(room) : m_creations;
    emit inputsChanged();
    emit changed();
}

void ConversationToolsViewModel::setChat(ChatViewModel* chat) {
    if (m_chat == chat)
        return;
    m_chat = chat;
    m_chatSignals.watch(chat, {&ChatViewModel::screenChanged}, this,
                        &ConversationToolsViewModel::updateActive);
    emit inputsChanged();
    updateActive();
}

void ConversationToolsViewModel::setPanelOpen(bool open) {
    if (m_panelOpen == open)
        return;
    m_panelOpen = open;
    updateActive();
    emit changed();
}

void ConversationToolsViewModel::updateActive() {
    setActive(m_chat && m_store && m_chat->visible() && m_store->sceneActive() &&
              !m_chat->timelineCovered() && !m_panelOpen);
}

void ConversationToolsViewModel::storeChanged() {
    // Activity is settled first, because `creationsChanged` depends on it to decide whether to
    // show a notice.
    updateActive();
    const QList<TaskActivity::Creation> creations =
        m_store ? m_store->conversationTasks().creations.value(m_room)
                : QList<TaskActivity::Creation>();
    if (creations != m_creations) {
        m_creations = creations;
        creationsChanged();
    }
    emit changed();
}

bool ConversationToolsViewModel::unread() const {
    return m_store && m_store->conversationTasks().unread().contains(m_room);
}

void ConversationToolsViewModel::creationsChanged() {
    // The list is handed over even while inactive; only the notice is held back.
    QList<TaskActivity::Creation> fresh = m_activity.receive(m_creations);
    if (!m_active || fresh.isEmpty())
        return;
    startNotice(std::move(fresh));
}

void ConversationToolsViewModel::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    if (active && m_store)
        m_activity.enteredAt = m_store->clock().now();
    if (!active)
        clearNotice();
    emit changed();
}

void ConversationToolsViewModel::setDrag(double drag) {
    if (m_drag == drag)
        return;
    m_drag = drag;
    emit changed();
}

void ConversationToolsViewModel::toggle() {
    m_expanded = !m_expanded;
    emit changed();
}

void ConversationToolsViewModel::endDrag(double height, double translation) {
    m_position = dropped(height, m_position, translation);
    // The drag is now part of the position and would count twice if kept. At height 544, position
    // 0.25 with a drag of 100 becomes 0.5, and the top stays at 206.
    m_drag = 0;
    emit changed();
}

QVariantMap ConversationToolsViewModel::flightAt(double t, double width, double height) const {
    return flight(t, width, height, anchorIn(height));
}

void ConversationToolsViewModel::startNotice(QList<TaskActivity::Creation> notice) {
    m_noticeTask.request_stop();
    m_noticeTask = std::stop_source();
    // With reduced motion the notice counts as landed from the start, so `flying` is never true
    // for it.
    m_arrived = m_reduceMotion;
    m_notice = std::move(notice);
    emit changed();
    m_running.start(runNotice(m_noticeTask.get_token()));
}

void ConversationToolsViewModel::clearNotice() {
    // Stopping the timer first keeps it from clearing a notice that starts later.
    m_noticeTask.request_stop();
    if (m_notice.isEmpty())
        return;
    m_notice.clear();
    emit changed();
}

QCoro::Task<> ConversationToolsViewModel::runNotice(std::stop_token stop) {
    if (!m_store)
        co_return;
    Clock& clock = m_store->clock();
    if (!m_reduceMotion) {
        // This wait must match `duration`, 0.52 seconds, so that the pulse and badge come as the
        // label lands.
        if (!co_await clock.sleep(520ms, stop) || stop.stop_requested())
            co_return;
        ++m_pulse;
        m_arrived = true;
        emit changed();
    }
    // The six seconds start after the landing, so an animated notice lasts 6.52 seconds in all. A
    // stopped run leaves `m_notice` alone, as it may already hold a newer notice.
    if (!co_await clock.sleep(6s, stop) || stop.stop_requested())
        co_return;
    m_notice.clear();
    emit changed();
}
