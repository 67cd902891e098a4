#pragma once

#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! One pushed screen of the path, found again whenever the store's lists change: a team or task
//! that left the store turns its page into the "no longer accessible" text.
class DestinationViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    //! The route's index on the store's path.
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    //! Set when the route's team or task is not known (any more).
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY changed)
    //! The known team of a team route, whose page is shown; empty otherwise.
    Q_PROPERTY(QString teamName READ teamName NOTIFY changed)
    //! A room route, shown by the chat screen with its own bar.
    Q_PROPERTY(bool room READ room NOTIFY changed)
    //! The known task of a task route, whose actions and traces are shown; empty otherwise.
    Q_PROPERTY(QString taskKey READ taskKey NOTIFY changed)
    //! The node whose page a task route opens once (a delivered file's producer); empty otherwise.
    Q_PROPERTY(QString taskNode READ taskNode NOTIFY changed)

public:
    explicit DestinationViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    int index() const { return m_index; }
    void setIndex(int index);
    QString title() const { return m_title; }
    QString unavailableText() const { return m_unavailable; }
    QString teamName() const { return m_teamName; }
    bool room() const { return m_room; }
    QString taskKey() const { return m_taskKey; }
    QString taskNode() const { return m_taskNode; }

signals:
    void storeChanged();
    void indexChanged();
    void changed();

private:
    void update();

    QPointer<AppStore> m_store;
    int m_index = -1;
    QString m_title;
    QString m_unavailable;
    QString m_teamName;
    bool m_room = false;
    QString m_taskKey;
    QString m_taskNode;
    StoreSignals m_storeSignals;
};
