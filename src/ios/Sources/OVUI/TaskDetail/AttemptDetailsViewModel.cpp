#include "TaskDetail/AttemptDetailsViewModel.h"

#include "Errors/Attempt.h"
#include "Files/BrowserFile.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"
#include "Style/ChatDates.h"
#include "TaskDetail/TaskDetailViewModel.h"
#include "TaskDetail/TaskEventListViewModel.h"
#include "Tasks/TaskEvent.h"
#include "JSON/JSONContent.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

AttemptDetailsViewModel::AttemptDetailsViewModel(QObject* parent) : QObject(parent) {}

AttemptDetailsViewModel::~AttemptDetailsViewModel() {
    m_load.request_stop();
}

void AttemptDetailsViewModel::setDetail(TaskDetailViewModel* detail) {
    if (m_detail == detail)
        return;
    m_detail = detail;
    emit inputsChanged();
    restart();
}

void AttemptDetailsViewModel::setEvents(TaskEventListViewModel* events) {
    if (m_events == events)
        return;
    m_events = events;
    emit inputsChanged();
}

void AttemptDetailsViewModel::setAttemptID(const QString& id) {
    if (m_attemptID == id)
        return;
    m_attemptID = id;
    emit inputsChanged();
    restart();
}

bool AttemptDetailsViewModel::isLongNote(const QString& note) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, note);
    qsizetype characters = 0;
    qsizetype breaks = 0;
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const char32_t first = QStringView(note).mid(start).toUcs4().value(0);
        if ((first >= 0x0A && first <= 0x0D) || first == 0x85 || first == 0x2028 || first == 0x2029)
            ++breaks;
        ++characters;
        start = finder.position();
        if (characters > 180)
            return true;
    }
    return breaks >= 5;
}

const JSONObject* AttemptDetailsViewModel::review() const {
    return m_meta ? content::object(*m_meta, u"review"_s) : nullptr;
}

bool AttemptDetailsViewModel::reviewShown() const {
    return review() != nullptr;
}

QString AttemptDetailsViewModel::executor() const {
    return m_attempt ? u"执行人 · "_s + m_attempt->assignee : QString();
}

QString AttemptDetailsViewModel::verdict() const {
    return m_attempt && m_attempt->status == u"revision"_s ? u"验收未通过 · 要求返工"_s
                                                           : u"验收未通过 · 阻塞"_s;
}

QString AttemptDetailsViewModel::reviewer() const {
    const JSONObject* own = review();
    const auto name = own ? content::string(*own, u"reviewer"_s) : std::nullopt;
    return name ? u"验收人 · "_s + *name : QString();
}

QString AttemptDetailsViewModel::note() const {
    const JSONObject* own = review();
    return own ? content::string(*own, u"note"_s).value_or(QString()) : QString();
}

void AttemptDetailsViewModel::setFullNote(bool full) {
    if (m_fullNote == full)
        return;
    m_fullNote = full;
    emit changed();
}

QString AttemptDetailsViewModel::summary() const {
    return m_meta ? content::string(*m_meta, u"summary"_s).value_or(QString()) : QString();
}

QString AttemptDetailsViewModel::eventsTitle() const {
    return u"执行事件 · "_s + QString::number(eventRows().size());
}

QList<AttemptEvent> AttemptDetailsViewModel::eventRows() const {
    QList<AttemptEvent> rows;
    if (!m_meta)
        return rows;
    const QLocale locale = chatLocale();
    for (const TaskEvent& event : TaskEvent::timeline(*m_meta, {}))
        rows.append({.id = event.id(),
                     .label = event.label,
                     .date = chatMomentText(event.date, locale),
                     .actor = event.actor.value_or(QString()),
                     .hasActor = event.actor.has_value(),
                     .note = event.note.value_or(QString()),
                     .hasNote = event.note.has_value()});
    return rows;
}

QString AttemptDetailsViewModel::filesTitle() const {
    return u"节点产物 · "_s + QString::number(m_files ? m_files->size() : 0);
}

QList<BrowserFile> AttemptDetailsViewModel::fileRows() const {
    QList<BrowserFile> rows;
    for (const WorkspaceFile& file : m_files.value_or(QList<WorkspaceFile>()))
        rows.append(BrowserFile::workspace(file));
    return rows;
}

void AttemptDetailsViewModel::retry() {
    restart();
}

void AttemptDetailsViewModel::restart() {
    m_attempt.reset();
    if (m_detail)
        for (const TaskAttempt& attempt : m_detail->attempts())
            if (attempt.id == m_attemptID)
                m_attempt = attempt;
    emit changed();
    m_load.request_stop();
    m_load = std::stop_source();
    if (m_attempt)
        m_running.start(load(m_load.get_token()));
}

QCoro::Task<> AttemptDetailsViewModel::load(std::stop_token stop) {
    QPointer<AppStore> store = m_detail->store();
    if (!store || !store->session())
        co_return;
    QPointer<AttemptDetailsViewModel> self(this);
    const AccountSession session = *store->session();
    const TaskAttempt shown = *m_attempt;
    const BoardTask task = m_detail->state().task;
    m_failure.reset();
    emit changed();
    const auto current = [&] {
        return self && !stop.stop_requested() && store && store->session() &&
               store->session()->id() == session.id();
    };
    Failure failure;
    std::optional<JSONObject> meta = m_events ? m_events->cached(shown.id) : std::nullopt;
    if (!meta)
        failure = co_await attempt(store->api().taskMetadata(session, task, shown.id, stop), meta);
    if (!failure && current() && !shown.matches(*meta, task))
        failure.error = std::make_exception_ptr(APIError::invalidResponse());
    if (!current())
        co_return;
    if (!failure) {
        m_meta = meta;
        emit changed();
        std::optional<QList<WorkspaceFile>> files;
        failure =
            co_await attempt(store->api().nodeOutputs(session, task, shown.id, false, stop), files);
        if (!current())
            co_return;
        if (files)
            m_files = std::move(files);
    }
    if (failure)
        m_failure = connectionMessage(failure);
    emit changed();
}
