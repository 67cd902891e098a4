#pragma once

#include "Traces/TaskTraceReport.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! What the step details sheet shows of one observation: its facts, detail, tokens, trace id,
//! input and output content or why it is missing, and the raw observation.
class TraceStepDetailsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The trace panel makes the details of its selected step.")
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString facts READ facts NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    //! "模型用量 · n Token", with "（部分上报）" when partly reported; empty without tokens.
    Q_PROPERTY(QString tokens READ tokens NOTIFY changed)
    //! "输入 n · 输出 n"; empty without tokens.
    Q_PROPERTY(QString counts READ counts NOTIFY changed)
    Q_PROPERTY(QString traceLine READ traceLine NOTIFY changed)
    Q_PROPERTY(QString traceID READ traceID NOTIFY changed)
    Q_PROPERTY(QString inputNote READ inputNote NOTIFY changed)
    Q_PROPERTY(QString inputText READ inputText NOTIFY changed)
    //! The server sent only a preview of the content.
    Q_PROPERTY(bool inputPreview READ inputPreview NOTIFY changed)
    Q_PROPERTY(QString outputNote READ outputNote NOTIFY changed)
    Q_PROPERTY(QString outputText READ outputText NOTIFY changed)
    Q_PROPERTY(bool outputPreview READ outputPreview NOTIFY changed)
    Q_PROPERTY(QString raw READ raw NOTIFY changed)

public:
    using QObject::QObject;

    void setStep(const TaskTraceReport::Step& step);
    const TaskTraceReport::Step& step() const { return m_step; }

    QString name() const { return m_step.name(); }
    QString facts() const;
    QString detail() const { return m_step.detail().value_or(QString()); }
    QString tokens() const;
    QString counts() const;
    QString traceLine() const { return QStringLiteral("Trace ID · ") + m_step.traceID; }
    QString traceID() const { return m_step.traceID; }
    QString inputNote() const { return note(QStringLiteral("input")); }
    QString inputText() const { return content(QStringLiteral("input")); }
    bool inputPreview() const { return preview(QStringLiteral("input")); }
    QString outputNote() const { return note(QStringLiteral("output")); }
    QString outputText() const { return content(QStringLiteral("output")); }
    bool outputPreview() const { return preview(QStringLiteral("output")); }
    QString raw() const { return JSONValue(m_step.fields).display(); }

    //! The facts of a step as the panel's rows and the sheet share them.
    static QString tokensLine(const TaskTraceReport::Step& step);

signals:
    void changed();

private:
    QString note(const QString& member) const;
    //! The member's readable text; empty when a note stands in for it.
    QString content(const QString& member) const;
    bool preview(const QString& member) const;

    TaskTraceReport::Step m_step;
};
