#include "Runs/ReviewCardViewModel.h"

#include "Store/AppStore.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <algorithm>

using namespace Qt::StringLiterals;

ReviewCardViewModel::ReviewCardViewModel(QObject* parent) : QObject(parent) {}

void ReviewCardViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store,
                         {&AppStore::matrixChanged, &AppStore::draftsChanged,
                          &AppStore::sendingRoomsChanged, &AppStore::tasksChanged,
                          &AppStore::sessionChanged},
                         this, &ReviewCardViewModel::update);
    emit inputsChanged();
    update();
}

void ReviewCardViewModel::setRoomID(const QString& room) {
    if (m_roomID == room)
        return;
    m_roomID = room;
    emit inputsChanged();
    update();
}

void ReviewCardViewModel::setEventID(const QString& event) {
    if (m_eventID == event)
        return;
    m_eventID = event;
    emit inputsChanged();
    update();
}

void ReviewCardViewModel::setSegment(int segment) {
    if (m_segment == segment)
        return;
    m_segment = segment;
    emit inputsChanged();
    update();
}

void ReviewCardViewModel::setDraftKey(const QString& key) {
    if (m_draftKey == key)
        return;
    m_draftKey = key;
    emit inputsChanged();
    update();
}

void ReviewCardViewModel::update() {
    m_report.reset();
    m_sender.clear();
    read();
    emit changed();
}

void ReviewCardViewModel::read() {
    if (!m_store)
        return;
    const auto room = m_store->matrix().rooms.constFind(m_roomID);
    if (room == m_store->matrix().rooms.cend())
        return;
    for (const ChatMessage& message : room->messages()) {
        if (message.id != m_eventID)
            continue;
        m_sender = message.sender;
        for (const RunSegment& segment : message.segments()) {
            if (segment.id != m_segment)
                continue;
            const JSONObject* payload = content::object(segment.block, u"payload"_s);
            m_report = ReviewReport::read(payload ? *payload : segment.block);
        }
    }
}

QString ReviewCardViewModel::roundLine() const {
    return m_report ? m_report->roundLabel() + u" · "_s + m_report->verdict : QString();
}

QString ReviewCardViewModel::countsText() const {
    if (!m_report)
        return {};
    const int blockers = m_report->blockers();
    return u"%1 阻断 · %2 建议"_s.arg(blockers).arg(m_report->issues.size() - blockers);
}

bool ReviewCardViewModel::writable() const {
    if (!m_store || !m_store->canPost(m_roomID, wire::event::message))
        return false;
    const auto room = m_store->matrix().rooms.constFind(m_roomID);
    return room != m_store->matrix().rooms.cend() && room->members.contains(m_sender);
}

QList<ReviewIssue> ReviewCardViewModel::issues() const {
    QList<ReviewIssue> rows;
    if (!m_report)
        return rows;
    for (const ReviewReport::Issue& issue : m_report->issues)
        rows.append({.id = issue.id,
                     .line = issue.severity + u" · "_s + issue.anchor,
                     .repro = issue.repro.value_or(QString()),
                     .owner = issue.owner.value_or(QString()),
                     .picked = m_picked.contains(issue.id),
                     .writable = writable()});
    return rows;
}

QString ReviewCardViewModel::addTitle() const {
    return u"加入修复草稿（%1）"_s.arg(m_picked.size());
}

bool ReviewCardViewModel::addEnabled() const {
    if (!m_store || m_picked.isEmpty() || !m_store->sendingRooms().isEmpty())
        return false;
    const Draft draft = m_store->drafts().value(draftKey());
    return !draft.edit && (!draft.reply || *draft.reply == m_eventID) &&
           (!draft.mention || *draft.mention == m_sender);
}

void ReviewCardViewModel::toggleIssue(const QString& issue) {
    if (!writable())
        return;
    if (!m_picked.remove(issue))
        m_picked.insert(issue);
    emit changed();
}

void ReviewCardViewModel::add() {
    if (!writable() || !m_report)
        return;
    const auto repair = m_report->repairText(m_picked, m_eventID);
    if (!repair)
        return;
    const QString key = draftKey();
    m_store->changeDrafts([&](QMap<QString, Draft>& drafts) {
        Draft draft = drafts.value(key);
        if (!draft.text().contains(*repair))
            draft.setText(draft.text().isEmpty() ? *repair : draft.text() + u"\n\n"_s + *repair);
        draft.mention = m_sender;
        draft.reply = m_eventID;
        drafts.insert(key, draft);
    });
    m_picked.clear();
    emit changed();
}

std::optional<BoardTask> ReviewCardViewModel::shortcut() const {
    if (!m_store || !m_report || !m_report->projectID)
        return std::nullopt;
    std::optional<BoardTask> found;
    for (const BoardTask& task : m_store->tasks()) {
        if (task.roomID != m_roomID || task.projectID != *m_report->projectID)
            continue;
        if (found)
            return std::nullopt;
        found = task;
    }
    return found;
}

QString ReviewCardViewModel::taskTitle() const {
    const auto task = shortcut();
    return task ? task->title : QString();
}

void ReviewCardViewModel::openTask() {
    const auto task = shortcut();
    if (!task)
        return;
    m_store->push(Route::task(task->id));
}
