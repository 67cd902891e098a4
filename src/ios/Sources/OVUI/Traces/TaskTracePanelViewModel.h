#pragma once

#include "Traces/TaskTracePanelRows.h"
#include "Traces/TaskTraceReport.h"
#include "Traces/TraceAgent.h"
#include "Traces/TraceStepDetailsViewModel.h"

#include <QObject>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

//! The trace panel of one report: its notices, the usage summary, the agent picker and the runs
//! of the active agent as folding groups of traces and steps. The groups start closed and close
//! again when another agent becomes active; a picked agent stays active across new reports
//! while one of its name is in them.
class TaskTracePanelViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    //! A `TaskTraceReport` in a variant; anything else shows nothing.
    Q_PROPERTY(QVariant report READ reportValue WRITE setReport NOTIFY changed)
    Q_PROPERTY(QString incomplete READ incomplete NOTIFY changed)
    Q_PROPERTY(QString missing READ missing NOTIFY changed)
    Q_PROPERTY(QString roomMatches READ roomMatches NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString summaryTokens READ summaryTokens NOTIFY changed)
    Q_PROPERTY(QString summaryCounts READ summaryCounts NOTIFY changed)
    Q_PROPERTY(QString summaryBreakdown READ summaryBreakdown NOTIFY changed)
    //! In report order.
    Q_PROPERTY(QList<TraceAgent> agents READ agents NOTIFY changed)
    Q_PROPERTY(TracePanelRows* rows READ rows CONSTANT)
    Q_PROPERTY(QString gapsTitle READ gapsTitle NOTIFY changed)
    Q_PROPERTY(QString gapsText READ gapsText NOTIFY changed)
    Q_PROPERTY(bool gapsExpanded READ gapsExpanded NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(TraceStepDetailsViewModel* details READ details CONSTANT)

public:
    explicit TaskTracePanelViewModel(QObject* parent = nullptr);

    QVariant reportValue() const;
    void setReport(const QVariant& report);
    void setReport(std::optional<TaskTraceReport> report);

    QString incomplete() const;
    QString missing() const;
    QString roomMatches() const;
    bool empty() const { return !m_report || m_report->agents.isEmpty(); }
    QString summaryTokens() const;
    QString summaryCounts() const;
    QString summaryBreakdown() const;
    QList<TraceAgent> agents() const;
    TracePanelRows* rows() { return &m_rows; }
    QString gapsTitle() const;
    QString gapsText() const;
    bool gapsExpanded() const { return m_gapsExpanded; }
    bool hasSelection() const { return m_selected; }
    TraceStepDetailsViewModel* details() { return &m_details; }

    //! The agent whose runs are shown: the picked one while the report has it, else the first.
    const TaskTraceReport::Agent* activeAgent() const;
    //! An agent's usage line: tokens, model calls, tool steps and failed tools.
    static QString usageLine(const TaskTraceReport::Usage& usage);

    Q_INVOKABLE void chooseAgent(const QString& name);
    //! Opens or closes a run group or a trace's raw group by its row key.
    Q_INVOKABLE void toggle(const QString& key);
    Q_INVOKABLE void toggleGaps();
    Q_INVOKABLE void select(const QString& stepKey);
    Q_INVOKABLE void clearSelection();

signals:
    void changed();

private:
    void update();
    void appendRun(QList<TracePanelRow>& rows, const TaskTraceReport::Run& run) const;
    void appendTrace(QList<TracePanelRow>& rows, const TaskTraceReport::Entry& entry,
                     const TaskTraceReport::Run& run) const;

    std::optional<TaskTraceReport> m_report;
    QString m_agentName;
    //! The agent whose run list the open groups belong to.
    QString m_shownAgent;
    QSet<QString> m_expanded;
    bool m_gapsExpanded = false;
    bool m_selected = false;
    TracePanelRows m_rows;
    TraceStepDetailsViewModel m_details;
};
