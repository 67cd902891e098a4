/*
 * Keeps the header and rows of one run's timeline in step with the store, the screen's open states
 * and the properties set from QML. Nearly every change ends in `update`, which resolves the
 * message, process and wait, arms the deadline timer, refills the rows and emits `changed`; the
 * getters then read those results. Taps do not touch the rows: they write to `RunViewState`, whose
 * `openChanged` signal leads back to `update`. A search target is opened through that same state
 * by `reveal`, which runs before `update` so that the new rows already see it open.
 */
#include "Runs/ProcessViewModel.h"

#include "Runs/RunVocabulary.h"
#include "Store/AppStore.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// The timer is single shot because `update` itself arms it again when there is still time left to
// wait.
ProcessViewModel::ProcessViewModel(QObject* parent) : QObject(parent) {
    m_rows.setOwner(this);
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &ProcessViewModel::update);
}

void ProcessViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // A change in any of these parts of the store redraws the whole timeline, as the process or
    // its wait may depend on it.
    m_storeSignals.watch(store,
                         {&AppStore::matrixChanged, &AppStore::pendingStopsChanged,
                          &AppStore::submittedApprovalsChanged, &AppStore::managersChanged,
                          &AppStore::workersChanged, &AppStore::sessionChanged},
                         this, &ProcessViewModel::update);
    emit inputsChanged();
    update();
}

void ProcessViewModel::setRoomID(const QString& room) {
    if (m_roomID == room)
        return;
    m_roomID = room;
    emit inputsChanged();
    update();
}

void ProcessViewModel::setEventID(const QString& event) {
    if (m_eventID == event)
        return;
    m_eventID = event;
    emit inputsChanged();
    watch();
    update();
}

void ProcessViewModel::setSegment(int segment) {
    if (m_segment == segment)
        return;
    m_segment = segment;
    emit inputsChanged();
    watch();
    update();
}

QVariant ProcessViewModel::processValue() const {
    return m_given ? QVariant::fromValue(*m_given) : QVariant();
}

void ProcessViewModel::setProcessValue(const QVariant& value) {
    // A value that holds no `RunProcess`, such as undefined from QML, clears the given process,
    // and `resolveProcess` goes back to the segment or the folded row. There is no equality check,
    // so each assignment redraws.
    m_given =
        value.canConvert<RunProcess>() ? std::optional(value.value<RunProcess>()) : std::nullopt;
    emit inputsChanged();
    update();
}

void ProcessViewModel::setSearchSummary(const QString& step) {
    if (m_searchSummary == step)
        return;
    m_searchSummary = step;
    emit inputsChanged();
    reveal();
    update();
}

void ProcessViewModel::setState(RunViewState* state) {
    if (m_state == state)
        return;
    m_state = state;
    emit inputsChanged();
    watch();
    reveal();
    update();
}

void ProcessViewModel::setAccessibilitySize(bool accessibility) {
    if (m_accessibilitySize == accessibility)
        return;
    m_accessibilitySize = accessibility;
    emit inputsChanged();
    update();
}

// QML sets the properties one after another. `update` and `reveal` do nothing until this point, so
// neither runs on half the inputs; both catch up here.
void ProcessViewModel::componentComplete() {
    m_ready = true;
    reveal();
    update();
}

// A process folded into a row has no segment number and uses "row" in its place, which keeps its
// open state apart from those of the segments of the same event.
QString ProcessViewModel::timelineKey() const {
    return RunViewState::timelineKey(m_eventID,
                                     m_segment < 0 ? u"row"_s : QString::number(m_segment));
}

// The prefix is captured by value, so the connection must be made anew whenever the event, segment
// or state changes. Group and row keys are built from the timeline key, so one prefix test covers
// the timeline and what is inside it, and other timelines cause no redraw here.
void ProcessViewModel::watch() {
    disconnect(m_stateSignal);
    if (!m_state)
        return;
    const QString prefix = timelineKey();
    m_stateSignal = connect(m_state, &RunViewState::openChanged, this, [this, prefix](auto key) {
        if (key.startsWith(prefix))
            update();
    });
}

// The order is fixed: `active` reads `m_process`, so the process is resolved before the wait, and
// `armDeadline` reads `m_wait`. `changed` comes last, when the getters have their new values.
void ProcessViewModel::update() {
    if (!m_ready)
        return;
    m_message = runMessage(m_store, m_roomID, m_eventID);
    m_process = resolveProcess();
    m_wait =
        active() && m_store && m_message ? runWait(*m_store, *m_message, m_roomID) : std::nullopt;
    armDeadline();
    if (expanded()) {
        const QString key = timelineKey();
        ProcessRowInputs inputs;
        // A process without a status is not taken as ended, and one that is stopping still counts
        // as live, so its running steps keep their spinners.
        inputs.ended = m_process.status && *m_process.status != u"running"_s &&
                       *m_process.status != u"stopping"_s;
        inputs.accessibilitySize = m_accessibilitySize;
        if (!m_searchSummary.isEmpty())
            inputs.searchSummary = m_searchSummary;
        // Both callbacks refer to the local `key`, so they are valid only during the `processRows`
        // call below. Without a screen state everything reads as closed.
        inputs.groupOpen = [&](const QString& group) {
            return m_state && m_state->isOpen(RunViewState::groupKey(key, group));
        };
        inputs.rowOpen = [&](const QString& step) {
            return m_state && m_state->isOpen(RunViewState::rowKey(key, step));
        };
        m_rows.setRows(processRows(m_process, inputs));
    } else {
        // A closed timeline holds no rows, so no steps are laid out for it.
        m_rows.setRows({});
    }
    emit changed();
}

// A given process wins over all else. A negative segment means a row's folded process, which needs
// both state and store. Otherwise the segment is matched by its id, not by its place in the list.
// When nothing fits, an empty process is returned, never an error.
RunProcess ProcessViewModel::resolveProcess() const {
    if (m_given)
        return *m_given;
    if (m_segment < 0)
        return m_state && m_store ? m_state->foldedProcess(*m_store, m_roomID, m_eventID, m_thread)
                                        .value_or(RunProcess())
                                  : RunProcess();
    if (m_message)
        for (const RunSegment& segment : m_message->segments())
            if (segment.id == m_segment && segment.process)
                return *segment.process;
    return {};
}

// Only opens and never closes, so what a search has opened stays open when the search is cleared.
void ProcessViewModel::reveal() {
    if (!m_ready || !m_state || m_searchSummary.isEmpty())
        return;
    // Resolved again here because `reveal` runs before `update`, when `m_message` may still belong
    // to the earlier inputs.
    m_message = runMessage(m_store, m_roomID, m_eventID);
    const RunProcess process = resolveProcess();
    const SearchReveal found = searchReveal(process, m_searchSummary);
    if (!found.timeline)
        return;
    const QString key = timelineKey();
    m_state->setOpen(key, true);
    if (found.group)
        m_state->setOpen(RunViewState::groupKey(key, *found.group), true);
    if (found.thinking)
        m_state->setOpen(RunViewState::rowKey(key, m_searchSummary), true);
}

void ProcessViewModel::armDeadline() {
    const auto deadline = m_wait ? m_wait->deadline : std::nullopt;
    if (!deadline || !m_store) {
        m_deadline.stop();
        return;
    }
    // `left` is in milliseconds, as the timer takes it. Rounding up keeps a rest of 0.4 ms from
    // becoming a timer of 0 that fires too early. With 30 hours left the timer runs for 24,
    // `update` comes back here, and it runs for the last 6. A deadline already past arms nothing,
    // which avoids an endless loop of redraws.
    const double left = *deadline - double(m_store->clock().now());
    if (left <= 0) {
        m_deadline.stop();
        return;
    }
    // A timer cannot wait for months; a long wait is re-armed in steps.
    m_deadline.start(int(std::min<double>(std::ceil(left), double(kLongestWaitMs))));
}

bool ProcessViewModel::expanded() const {
    return m_state && m_state->isOpen(timelineKey());
}

bool ProcessViewModel::active() const {
    return run::active(m_process);
}

QString ProcessViewModel::statusTitle() const {
    return run::statusTitle(m_process);
}

QString ProcessViewModel::counts() const {
    return run::compactCounts(m_process);
}

QString ProcessViewModel::waitTitle() const {
    return m_wait ? m_wait->title : QString();
}

bool ProcessViewModel::checkmark() const {
    return !m_wait && m_process.status == u"completed"_s;
}

// Text is left for the states that nothing else in the header shows: a wait has its title,
// completed its checkmark, failed its failure mark, and an active run its live title.
QString ProcessViewModel::statusText() const {
    const auto& status = m_process.status;
    if (m_wait || !status || *status == u"completed"_s || *status == u"failed"_s || active())
        return {};
    return statusTitle();
}

// One failed call is enough, so a run that completed despite it shows this mark beside its
// checkmark.
bool ProcessViewModel::failureMark() const {
    return m_process.failures() >= 1 || m_process.status == u"failed"_s;
}

QString ProcessViewModel::chevron() const {
    return expanded() ? u"chevron.down"_s : u"chevron.right"_s;
}

QString ProcessViewModel::accessibleLabel() const {
    QStringList parts{u"执行过程"_s, counts(), run::actionTitle(m_process),
                      m_wait ? m_wait->title : statusTitle()};
    if (const int failures = m_process.failures(); failures >= 1)
        parts.append(QString::number(failures) + u" 次调用失败"_s);
    return parts.join(u"，"_s);
}

QString ProcessViewModel::accessibleValue() const {
    return expanded() ? u"已展开"_s : u"已折叠"_s;
}

// Only opening reports an inspection; closing just changes the state.
void ProcessViewModel::toggle() {
    if (!m_state)
        return;
    const bool open = expanded();
    if (!open)
        m_state->inspect();
    m_state->setOpen(timelineKey(), !open);
}

void ProcessViewModel::toggleGroup(const QString& group) {
    if (!m_state)
        return;
    const QString key = RunViewState::groupKey(timelineKey(), group);
    m_state->setOpen(key, !m_state->isOpen(key));
}

bool ProcessViewModel::activateRow(const QString& step) {
    if (!m_state)
        return false;
    const QString key = RunViewState::rowKey(timelineKey(), step);
    const bool open = m_state->isOpen(key);
    // An id that is not in the process does not stop the toggle; it only rules out the failure
    // sheet.
    const auto found = std::find_if(m_process.steps.cbegin(), m_process.steps.cend(),
                                    [&](const RunProcess::Step& s) { return s.id == step; });
    if (m_accessibilitySize && !open && found != m_process.steps.cend() && found->failed())
        return true;
    if (!open)
        m_state->inspect();
    m_state->setOpen(key, !open);
    return false;
}

// Uses the same search summary as the rows, so the display steps, and the narration attached to
// each, are the ones on screen. It works for a closed row too, which is when the failure sheet
// asks.
QVariantList ProcessViewModel::details(const QString& step) const {
    for (const run::DisplayStep& display : run::displaySteps(
             m_process, m_searchSummary.isEmpty() ? std::nullopt : std::optional(m_searchSummary)))
        if (display.step.id == step)
            return toolDetails(display.step, display.narration);
    return {};
}

// Searches the process's own steps, not the display steps, since a time needs no narration; an
// unknown id or a step without a time gives an empty string.
QString ProcessViewModel::elapsedDetail(const QString& step) const {
    const auto found = std::find_if(m_process.steps.cbegin(), m_process.steps.cend(),
                                    [&](const RunProcess::Step& s) { return s.id == step; });
    return found == m_process.steps.cend() ? QString()
                                           : run::elapsedDetail(*found).value_or(QString());
}
