#pragma once

#include "Conversation/Approval.h"
#include "Messages/CardStates.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <initializer_list>

class AppStore;

//! What the approval and question cards share: the store, room and card states they are given,
//! the store signals they redraw on, and the redraw once their request's time is up. A card
//! derives its request again in `update`, which every input and watched signal calls.
class DecisionCardViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY inputsChanged)
    //! The chat screen's card states; without them the card keeps its own.
    Q_PROPERTY(CardStates* states READ states WRITE setStates NOTIFY inputsChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)

public:
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& room);
    CardStates* states() const { return m_states; }
    void setStates(CardStates* states);
    bool waiting() const { return m_status == DecisionStatus::Pending; }

signals:
    void inputsChanged();
    void changed();

protected:
    DecisionCardViewModel(std::initializer_list<StoreSignals::Signal> watched, QObject* parent);

    //! Reads the card's request again and announces the change.
    virtual void update() = 0;
    //! The screen's card states, else the card's own.
    CardStates& cardStates() const { return m_states ? *m_states : *m_ownStates; }
    //! Redraws the card just after `deadline` (milliseconds since the epoch) while its request
    //! waits; none, or one already past, redraws nothing.
    void redrawAfter(std::optional<double> deadline);

    QPointer<AppStore> m_store;
    QString m_roomID;
    DecisionStatus m_status = DecisionStatus::Pending;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;

private:
    QList<StoreSignals::Signal> m_watched;
    StoreSignals m_storeSignals;
    QPointer<CardStates> m_states;
    CardStates* m_ownStates = new CardStates(this);
    QTimer m_deadline;
};
