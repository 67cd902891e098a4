#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One queued message as the queue list draws it.
struct QueuedMessageRow {
    Q_GADGET
    QML_VALUE_TYPE(queuedMessageRow)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString file MEMBER file)
    Q_PROPERTY(QString state MEMBER state)
    Q_PROPERTY(QString stateColor MEMBER stateColor)
    Q_PROPERTY(QString sendText MEMBER sendText)
    Q_PROPERTY(QString sendLabel MEMBER sendLabel)
    Q_PROPERTY(QString removeLabel MEMBER removeLabel)
    Q_PROPERTY(bool expanded MEMBER expanded)

public:
    QString id;
    //! The position and the text: "2. …".
    QString text;
    //! The attached file's name; empty without one or when it is the text.
    QString file;
    //! "发送中…" or the failure; empty while it waits.
    QString state;
    //! The state's colour token.
    QString stateColor;
    QString sendText;
    QString sendLabel;
    QString removeLabel;
    //! The full text is shown.
    bool expanded = false;

    bool operator==(const QueuedMessageRow&) const = default;
};
