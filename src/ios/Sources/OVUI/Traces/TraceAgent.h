#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One agent of the trace report, as the panel's agent picker lists it.
struct TraceAgent {
    Q_GADGET
    QML_VALUE_TYPE(traceAgent)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString usage MEMBER usage)
    Q_PROPERTY(bool active MEMBER active)

public:
    QString name;
    //! The agent's token and cost line.
    QString usage;
    //! The panel shows this agent's traces.
    bool active = false;

    bool operator==(const TraceAgent&) const = default;
};
