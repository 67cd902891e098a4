/*
 * Reads and writes one assistant room's reminder settings through the controller. Store and chat
 * signals lead to recheck(), which publishes whether the open room is an assistant room. read()
 * and save() both run update(), which addresses the room by team or manager, sends one request at
 * a time and turns the answer into field values or a message. A save needs settings loaded earlier
 * for the same room, because it sends their owner and revision back.
 */
#include "Tools/ReminderForm.h"

#include "Chat/ChatViewModel.h"
#include "Errors/Attempt.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"
#include "Tools/HTTPStatus.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

ReminderForm::Settings::Context ReminderForm::Settings::Context::decode(const JSONReader& reader) {
    return {reader.required<bool>("enabled"), reader.required<qint64>("everySeconds")};
}

ReminderForm::Settings ReminderForm::Settings::decode(const JSONReader& reader) {
    return {reader.required<QString>("owner"), reader.required<QString>("revision"),
            reader.required<QString>("roomId"), reader.optional<QString>("recipient"),
            reader.required<Context>("context")};
}

// "0,5" is read as "0.5" and gives 30; "1e2" is 100 minutes and gives 6000.
std::optional<qint64> ReminderForm::seconds(const QString& minutes) {
    const QByteArray text = QString(minutes).replace(u',', u'.').toLatin1();
    // Only digits, one sign, a point and an exponent: no blanks, "inf", "nan" or hex.
    const bool plain = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
    });
    // A character outside Latin-1 cannot slip through, as the conversion puts a "?" in its place
    // and the filter refuses that.
    if (!plain || text.front() == '+' || minutes.size() != text.size())
        return std::nullopt;
    double value = 0;
    const char* end = text.constData() + text.size();
    const auto [stop, error] =
        std::from_chars(text.constData(), end, value, std::chars_format::general);
    // from_chars accepts a valid prefix, so "1.2.3" parses as 1.2 and is refused only because stop
    // is short of end.
    if (error != std::errc() || stop != end || !(value >= 0.5 && value <= 525600))
        return std::nullopt;
    // 0.51 minutes is 30.6 seconds and becomes 31.
    return qint64(std::round(value * 60));
}

QString ReminderForm::minutesText(qint64 everySeconds) {
    if (everySeconds % 60 == 0)
        return QString::number(everySeconds / 60);
    // 90 seconds shows as "1.5". The shortest form that reads back to the same double lets
    // seconds() return the stored value again.
    return QString::number(double(everySeconds) / 60, 'g', QLocale::FloatingPointShortest);
}

void ReminderForm::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // The section shows once the store knows the room as an assistant room.
    m_storeSignals.watch(store,
                         {&AppStore::sessionChanged, &AppStore::profileChanged,
                          &AppStore::matrixChanged, &AppStore::managersChanged,
                          &AppStore::teamsChanged},
                         this, &ReminderForm::recheck);
    emit changed();
    recheck();
}

void ReminderForm::setChat(ChatViewModel* chat) {
    if (m_chat == chat)
        return;
    m_chat = chat;
    m_chatSignals.watch(chat, {&ChatViewModel::storeChanged}, this, &ReminderForm::recheck);
    emit changed();
    recheck();
}

// Signals that leave the answer unchanged end here, so availableChanged marks real flips and does
// not set off needless reads.
void ReminderForm::recheck() {
    const bool available = destination().has_value();
    if (available == m_available)
        return;
    m_available = available;
    emit availableChanged();
}

// Returns a copy, which update() can keep using after its await even if the store's rooms have
// changed.
std::optional<RoomDestination> ReminderForm::destination() const {
    if (!m_store || !m_chat)
        return std::nullopt;
    for (const RoomDestination& room : m_store->assistantRooms())
        if (room.id == m_chat->roomID())
            return room;
    return std::nullopt;
}

void ReminderForm::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

void ReminderForm::setMinutes(const QString& minutes) {
    if (m_minutes == minutes)
        return;
    m_minutes = minutes;
    emit changed();
}

QCoro::Task<> ReminderForm::update(bool save) {
    QPointer<ReminderForm> self(this);
    const std::optional<RoomDestination> room = destination();
    // m_busy turns away a second read or save while one is waiting.
    if (m_busy || !m_store || !m_store->session() || !room)
        co_return;
    // Copied because the store's session may be replaced during the request; the copy is compared
    // with the current one afterwards.
    const AccountSession session = *m_store->session();
    QMap<QString, QString> query;
    if (room->team) {
        query.insert(u"team"_s, *room->team);
    } else {
        // Without a team, the first manager whose own room or leader DM room is this one names the
        // reminder.
        for (const Assistant& manager : m_store->managers())
            if (manager.roomID == room->id || manager.leaderDMRoomID == room->id) {
                query.insert(u"manager"_s, manager.name);
                break;
            }
    }
    // Nothing identifies the reminder any more, so the loaded settings go too and a save does
    // nothing until a new read succeeds.
    if (query.isEmpty()) {
        m_loaded.reset();
        m_message = u"会话已变化，请重新打开。"_s;
        emit changed();
        co_return;
    }
    std::optional<JSONObject> body;
    if (save) {
        // After a switch of chat, m_loaded may still describe the previous room; its revision must
        // not be sent for this one.
        if (!m_loaded || m_loaded->roomId != room->id)
            co_return;
        std::optional<qint64> interval = seconds(m_minutes);
        // A bad interval blocks the save only while the reminder is on. Switching it off with an
        // unreadable field sends the interval that was loaded.
        if (!interval && m_enabled) {
            m_message = u"请输入 0.5 至 525600 分钟"_s;
            emit changed();
            co_return;
        }
        if (!interval)
            interval = m_loaded->context.everySeconds;
        body = JSONObject{{u"revision"_s, m_loaded->revision},
                          {u"owner"_s, m_loaded->owner},
                          {u"enabled"_s, m_enabled},
                          {u"everySeconds"_s, double(*interval)}};
    }
    m_busy = true;
    emit changed();
    APIClient& api = m_store->api();
    // Built before the await: GCC 12 miscompiles braced lists of literals inside one.
    const QStringList path{u"api"_s, u"v1"_s, u"assistant"_s, u"context"_s};
    const QString method = save ? u"PUT"_s : u"GET"_s;
    std::optional<Settings> reply;
    Failure failure =
        co_await attempt(api.request<Settings>(session.controller(), path, session.accessToken(),
                                               method, query, body),
                         reply);
    // The form may be destroyed during the await, so no member is touched before this test.
    if (!self)
        co_return;
    // Cleared ahead of the account check; otherwise signing out during a request would leave the
    // form busy.
    m_busy = false;
    // An answer, refusal or failure for a signed-out or replaced account changes nothing else.
    if (!m_store || !m_store->session() || m_store->session()->id() != session.id()) {
        emit changed();
        co_return;
    }
    if (reply) {
        // The reply must be for the room asked about. A missing recipient is accepted, but one
        // that is present must be the signed-in user.
        if (reply->roomId == room->id &&
            (!reply->recipient || reply->recipient == session.userID())) {
            m_loaded = reply;
            m_enabled = reply->context.enabled;
            m_minutes = minutesText(reply->context.everySeconds);
            m_message = save ? std::optional<QString>(u"已保存"_s) : std::nullopt;
        } else {
            m_loaded.reset();
            m_message = u"会话或收件人已变化，请重新打开。"_s;
        }
        emit changed();
        co_return;
    }
    const std::optional<int> status = httpStatus(failure);
    // Both 403 and 409 drop the loaded settings, which forces a new read before the next save.
    // Other failures keep them and the typed values, so the same save can be repeated.
    if (status == 403) {
        m_loaded.reset();
        m_message = u"仅本会话管理员可以调整提醒。"_s;
    } else if (status == 409) {
        m_loaded.reset();
        m_message = u"配置或助手已更新，请重新读取后修改。"_s;
    } else {
        m_message = connectionMessage(failure);
    }
    emit changed();
}
