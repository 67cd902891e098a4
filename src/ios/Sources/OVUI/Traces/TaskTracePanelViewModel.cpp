/*
 * Turns one task trace report into the texts and rows of a panel. Setting a report, picking an
 * agent or toggling a group changes the state and then runs update, which rebuilds the row list
 * for the active agent and emits changed; the summary texts are worked out from the report at each
 * read. Selecting a step hands it to the details view model and leaves the rows alone. Row keys
 * made here come back through toggle and select, so both sides have to build them the same way.
 */
#include "Traces/TaskTracePanelViewModel.h"

#include "Style/ChatDates.h"

#include <QDateTime>
#include <QLocale>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Step ids are unique only within their trace, so the trace id is part of the key: step `s1` of
// trace `t1` gives `step:t1|s1`.
QString stepKey(const TaskTraceReport::Step& step) {
    return u"step:"_s + step.traceID + u'|' + step.id;
}

//! Local time with seconds, in the app's own date locale like every other time it shows;
//! 12-hour locales keep their day-period marker.
QString clock(qint64 milliseconds, bool withDate) {
    const QLocale locale = chatLocale();
    if (withDate)
        return chatMomentText(milliseconds, locale);
    // An `a` in the short format stands for the day period, as in `h:mm AP`; 13:05:09 then reads
    // 1:05:09 with its marker, and 13:05:09 elsewhere.
    const bool twelve = locale.timeFormat(QLocale::ShortFormat).contains(u'a', Qt::CaseInsensitive);
    return locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds).time(),
                           twelve ? u"h:mm:ss ap"_s : u"HH:mm:ss"_s);
}

//! The state icon of a step row and what it reads aloud.
std::pair<QString, QString> mark(const TaskTraceReport::Step& step) {
    // Failure is tested first, so a failed tool shows the failure icon and not the wrench.
    if (step.failed())
        return {u"exclamationmark.circle.fill"_s, u"失败"_s};
    if (step.isTool())
        return {u"wrench"_s, u"工具"_s};
    return {step.isGeneration() ? u"sparkles"_s : u"waveform.path.ecg"_s, u"步骤"_s};
}

} // namespace

TaskTracePanelViewModel::TaskTracePanelViewModel(QObject* parent) : QObject(parent) {}

QVariant TaskTracePanelViewModel::reportValue() const {
    return m_report ? QVariant::fromValue(*m_report) : QVariant();
}

void TaskTracePanelViewModel::setReport(const QVariant& report) {
    setReport(report.canConvert<TaskTraceReport>() ? std::optional(report.value<TaskTraceReport>())
                                                   : std::nullopt);
}

void TaskTracePanelViewModel::setReport(std::optional<TaskTraceReport> report) {
    if (m_report == report)
        return;
    m_report = std::move(report);
    update();
}

QString TaskTracePanelViewModel::incomplete() const {
    return m_report && !m_report->complete ? u"Trace 查询未完成，以下记录可能不全。"_s : QString();
}

QString TaskTracePanelViewModel::missing() const {
    // Zero stands for both no report and no gaps of this kind, and either gives an empty text.
    const qint64 count = m_report ? m_report->missingTasks() : 0;
    return count ? QString::number(count) + u" 个任务节点缺少 Trace"_s : QString();
}

QString TaskTracePanelViewModel::roomMatches() const {
    const qint64 count = m_report ? m_report->roomMatches() : 0;
    return count ? QString::number(count) + u" 条记录按房间关联，缺少任务标识。"_s : QString();
}

QString TaskTracePanelViewModel::summaryTokens() const {
    if (!m_report)
        return {};
    const TaskTraceReport::Usage& usage = m_report->usage;
    // The total is unset when no model call gave a count or the sum does not fit; a reported 0 is
    // still shown as a number.
    if (!usage.tokens)
        return u"模型用量 · 未上报"_s;
    return u"模型用量 · "_s + QString::number(*usage.tokens) + u" Token"_s +
           (usage.complete ? QString() : u"（部分上报）"_s);
}

QString TaskTracePanelViewModel::summaryCounts() const {
    if (!m_report)
        return {};
    const TaskTraceReport::Usage& usage = m_report->usage;
    return u"模型调用 "_s + QString::number(usage.calls) + u" 次 · 工具执行 "_s +
           QString::number(usage.tools) + u" 次 · 时间跨度 "_s + elapsed(m_report->durationMS);
}

QString TaskTracePanelViewModel::summaryBreakdown() const {
    if (!m_report || m_report->usage.calls < 1 || m_report->usage.complete)
        return {};
    return m_report->usage.breakdown();
}

QString TaskTracePanelViewModel::usageLine(const TaskTraceReport::Usage& usage) {
    QString line = usage.tokens ? QString::number(*usage.tokens) + u" Token"_s +
                                      (usage.complete ? QString() : u"（部分）"_s)
                                : u"用量未上报"_s;
    line += u" · 模型 "_s + QString::number(usage.calls) + u" 次 · 工具 "_s +
            QString::number(usage.tools) + u" 次"_s;
    if (usage.failedTools)
        line += u" · 工具失败 "_s + QString::number(usage.failedTools) + u" 次"_s;
    return line;
}

// The pointer leads into m_report and must not be kept once the report is replaced.
const TaskTraceReport::Agent* TaskTracePanelViewModel::activeAgent() const {
    if (!m_report || m_report->agents.isEmpty())
        return nullptr;
    // A pick that this report lacks falls back to the first agent, but m_agentName keeps it, so
    // the pick returns with a later report that has it.
    for (const TaskTraceReport::Agent& agent : m_report->agents)
        if (agent.name == m_agentName)
            return &agent;
    return &m_report->agents.first();
}

QList<TraceAgent> TaskTracePanelViewModel::agents() const {
    QList<TraceAgent> list;
    const TaskTraceReport::Agent* active = activeAgent();
    if (!m_report)
        return list;
    // Active is decided by address and not by name, so one agent at most is marked. The name test
    // alone could match twice.
    for (const TaskTraceReport::Agent& agent : m_report->agents)
        list.append(
            {.name = agent.name, .usage = usageLine(agent.usage), .active = &agent == active});
    return list;
}

QString TaskTracePanelViewModel::gapsTitle() const {
    if (!m_report || m_report->gaps.isEmpty())
        return {};
    return u"采集说明 · "_s + QString::number(m_report->gaps.size());
}

QString TaskTracePanelViewModel::gapsText() const {
    return m_report ? m_report->gaps.join(u'\n') : QString();
}

void TaskTracePanelViewModel::chooseAgent(const QString& name) {
    if (m_agentName == name)
        return;
    m_agentName = name;
    update();
}

void TaskTracePanelViewModel::toggle(const QString& key) {
    // The removal tells whether the key was there, so one call both tests for an open group and
    // closes it.
    if (!m_expanded.remove(key))
        m_expanded.insert(key);
    update();
}

void TaskTracePanelViewModel::toggleGaps() {
    m_gapsExpanded = !m_gapsExpanded;
    emit changed();
}

void TaskTracePanelViewModel::select(const QString& key) {
    if (!m_report)
        return;
    // Looks through the whole report, not just the active agent's runs. An unknown key leaves the
    // selection as it was.
    for (const TaskTraceReport::Entry& entry : m_report->entries)
        for (const TaskTraceReport::Step& step : entry.steps)
            if (stepKey(step) == key) {
                // The step is set before the signal, so a view that reacts to hasSelection finds
                // the new details.
                m_details.setStep(step);
                m_selected = true;
                emit changed();
                return;
            }
}

void TaskTracePanelViewModel::clearSelection() {
    if (!m_selected)
        return;
    m_selected = false;
    emit changed();
}

// Adds a heading, one row for each step and the raw group, in that order. Steps do not fold by
// themselves: they show whenever their run is open.
void TaskTracePanelViewModel::appendTrace(QList<TracePanelRow>& rows,
                                          const TaskTraceReport::Entry& entry,
                                          const TaskTraceReport::Run& run) const {
    TracePanelRow heading;
    heading.kind = TracePanelRow::Kind::Trace;
    heading.key = u"trace:"_s + entry.id;
    heading.title = entry.name + u" · "_s + QString::number(entry.steps.size()) + u" 步"_s;
    heading.subtitle = entry.id;
    if (entry.task)
        heading.detail = u"所属任务 · "_s + *entry.task;
    QStringList notes;
    if (entry.byRoom)
        notes.append(u"通过任务房间关联"_s);
    if (entry.steps.isEmpty())
        notes.append(u"未采集到步骤"_s);
    heading.note = notes.join(u'\n');
    rows.append(heading);

    for (const TaskTraceReport::Step& step : entry.steps) {
        TracePanelRow row;
        row.key = stepKey(step);
        row.title = step.name();
        const bool failed = step.failed();
        std::tie(row.symbol, row.symbolLabel) = mark(step);
        row.tone = failed ? u"danger"_s : u"muted"_s;
        QStringList facts;
        if (step.start)
            facts.append(clock(*step.start, false));
        if (const std::optional<qint64> ms = step.milliseconds())
            facts.append(elapsed(ms));
        row.subtitle = facts.join(u"  "_s);
        // The status stays empty on failure because the symbol's label already says it.
        row.status = failed ? QString() : step.status();
        row.detail = TraceStepDetailsViewModel::tokensLine(step);
        // Caps the indent at three levels, so a step at depth 7 lines up with one at depth 3.
        row.indent = int(std::min<qint64>(step.depth, 3));
        // Without an interval both ends keep their default of -1, which stands for no bar.
        if (const auto range = run.interval(step)) {
            row.barStart = range->first;
            row.barEnd = range->second;
        }
        row.barTone = failed ? u"danger"_s : step.isTool() ? u"success"_s : u"muted"_s;
        rows.append(row);
    }

    TracePanelRow raw;
    raw.kind = TracePanelRow::Kind::Raw;
    raw.key = u"raw:"_s + entry.id;
    raw.title = u"原始 Trace"_s;
    raw.expanded = m_expanded.contains(raw.key);
    // The JSON text is made only while the group is open, so closed groups cost no formatting on a
    // rebuild.
    if (raw.expanded)
        raw.detail = entry.trace.display();
    rows.append(raw);
}

void TaskTracePanelViewModel::appendRun(QList<TracePanelRow>& rows,
                                        const TaskTraceReport::Run& run) const {
    TracePanelRow group;
    group.kind = TracePanelRow::Kind::Run;
    group.key = u"run:"_s + run.id;
    // Entries are sorted by start with undated ones last, so the first gives the run its time. Its
    // task title names the run, and the trace's name stands in when there is none.
    const TaskTraceReport::Entry* first = run.entries.isEmpty() ? nullptr : &run.entries.first();
    group.title = first ? first->taskTitle.value_or(first->name) : u"执行记录"_s;
    if (first && first->start)
        group.subtitle = clock(*first->start, true);
    group.detail =
        QString::number(run.entries.size()) + u" 条 Trace · "_s + elapsed(run.durationMS);
    group.expanded = m_expanded.contains(group.key);
    rows.append(group);
    // A closed run is a single row; its traces are not built at all.
    if (group.expanded)
        for (const TaskTraceReport::Entry& entry : run.entries)
            appendTrace(rows, entry, run);
}

void TaskTracePanelViewModel::update() {
    const TaskTraceReport::Agent* active = activeAgent();
    const QString shown = active ? active->name : QString();
    // Another agent's run list starts with every group closed.
    if (shown != m_shownAgent) {
        // Has to happen before the rows are built, as appendRun and appendTrace read the open keys
        // from here.
        m_expanded.clear();
        m_shownAgent = shown;
    }
    // Only a missing report drops the selection; a replaced one keeps the step already on show.
    if (!m_report)
        m_selected = false;
    QList<TracePanelRow> rows;
    if (active)
        for (const TaskTraceReport::Run& run : active->runs)
            appendRun(rows, run);
    m_rows.apply(std::move(rows));
    // Sent after the rows are applied, so a handler sees rows and texts of the same state.
    emit changed();
}
