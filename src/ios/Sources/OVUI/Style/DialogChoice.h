#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

//! The answer of one presentation of an alert or confirmation dialog. Every way of closing the
//! dialog (a button, Esc, a tap outside) gives exactly one answer; closing it without a button
//! answers as its cancel action does.
class DialogChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    //! The dialog's actions, each a map with "text" and "role" ("cancel", "destructive" or none).
    Q_PROPERTY(QVariantList actions READ actions WRITE setActions NOTIFY actionsChanged)
    //! The first action with the cancel role; -1 when there is none.
    Q_PROPERTY(int cancelIndex READ cancelIndex NOTIFY actionsChanged)

public:
    using QObject::QObject;

    QVariantList actions() const { return m_actions; }
    void setActions(const QVariantList& actions);
    int cancelIndex() const;

    //! A new presentation starts: the next close answers again.
    Q_INVOKABLE void begin() { m_answered = false; }
    //! The person pressed the action at `index`.
    Q_INVOKABLE void choose(int index);
    //! The dialog closed; answers the cancel action unless a button already answered.
    Q_INVOKABLE void closed();

signals:
    void actionsChanged();
    //! `index` is the chosen action, or the cancel action (-1 when there is none).
    void answered(int index);

private:
    void answer(int index);

    QVariantList m_actions;
    bool m_answered = false;
};
