/*
 * Turns a room of the store into the texts and counts of one list row and handles the tap on it.
 * Values set by the view are announced with inputsChanged, values read from the room with changed,
 * so a new message does not make bindings on the title or the pending count run again. Of the
 * setters, only those for the store and the room call update(); the others do not affect what it
 * reads.
 */
#include "Shell/ConversationRowViewModel.h"

#include "Conversation/MessagePreview.h"
#include "Store/AppStore.h"

#include <QDateTime>
#include <QLocale>

using namespace Qt::StringLiterals;

ConversationRowViewModel::ConversationRowViewModel(QObject* parent) : QObject(parent) {
    // Gives the summary its placeholder text before a store or room is set.
    update();
}

void ConversationRowViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(m_store, {&AppStore::matrixChanged}, this,
                         &ConversationRowViewModel::update);
    emit inputsChanged();
    update();
}

void ConversationRowViewModel::setRoomID(const QString& room) {
    if (m_roomID == room)
        return;
    m_roomID = room;
    emit inputsChanged();
    update();
}

void ConversationRowViewModel::setTitle(const QString& title) {
    if (m_title != title) {
        m_title = title;
        emit inputsChanged();
    }
}

void ConversationRowViewModel::setTeam(const QString& team) {
    if (m_team != team) {
        m_team = team;
        emit inputsChanged();
    }
}

void ConversationRowViewModel::setRoomTitle(const QString& title) {
    if (m_roomTitle != title) {
        m_roomTitle = title;
        emit inputsChanged();
    }
}

void ConversationRowViewModel::setPending(int pending) {
    if (m_pending != pending) {
        m_pending = pending;
        emit inputsChanged();
    }
}

void ConversationRowViewModel::setAccessibilitySize(bool accessibility) {
    if (m_accessibilitySize != accessibility) {
        m_accessibilitySize = accessibility;
        emit inputsChanged();
    }
}

void ConversationRowViewModel::update() {
    // These defaults stand when the store, the room or a last message is missing. The two counts
    // are taken from the room even when it has no message to show.
    QString summary = u"暂无消息"_s;
    std::optional<qint64> updatedAt;
    qint64 highlights = 0;
    qint64 unread = 0;
    if (m_store) {
        const auto& rooms = m_store->matrix().rooms;
        if (const auto room = rooms.constFind(m_roomID); room != rooms.cend()) {
            if (const auto last = room->lastDisplayMessage()) {
                summary = listSummary(*last);
                updatedAt = last->updatedAt;
            }
            highlights = room->highlights;
            unread = room->unread;
        }
    }
    if (summary == m_summary && updatedAt == m_updatedAt && highlights == m_highlights &&
        unread == m_unread)
        return;
    m_summary = summary;
    m_updatedAt = updatedAt;
    m_highlights = highlights;
    m_unread = unread;
    emit changed();
}

QString ConversationRowViewModel::timeOfDay(qint64 milliseconds) {
    // Integer division drops the part below a second: 61999 becomes 61000. The time is in the
    // device's zone, while the locale is fixed to Chinese whatever the system language.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(milliseconds / 1000 * 1000);
    return QLocale(QLocale::Chinese, QLocale::China).toString(at.time(), QLocale::ShortFormat);
}

QString ConversationRowViewModel::timeText() const {
    return m_updatedAt ? timeOfDay(*m_updatedAt) : QString();
}

QString ConversationRowViewModel::pendingText() const {
    return m_pending >= 1 ? u"待处理 "_s + QString::number(m_pending) : QString();
}

QString ConversationRowViewModel::mentionText() const {
    return m_highlights >= 1 ? u"@"_s + QString::number(m_highlights) : QString();
}

// Spells out the count that mentionText shows as a mark: 3 highlights give "3 条提及" here and "@3"
// there.
QString ConversationRowViewModel::mentionLabel() const {
    return m_highlights >= 1 ? QString::number(m_highlights) + u" 条提及"_s : QString();
}

QString ConversationRowViewModel::unreadText() const {
    return m_unread >= 1 ? QString::number(m_unread) : QString();
}

QString ConversationRowViewModel::unreadLabel() const {
    return m_unread >= 1 ? QString::number(m_unread) + u" 条未读消息"_s : QString();
}

void ConversationRowViewModel::activate() {
    if (!m_store)
        return;
    // The team decides first, so a row with both a team and a room opens the team.
    if (!m_team.isEmpty()) {
        m_store->push(Route::team(m_team));
        return;
    }
    m_store->openRoom(m_roomID, m_roomTitle.isEmpty() ? m_title : m_roomTitle);
}
