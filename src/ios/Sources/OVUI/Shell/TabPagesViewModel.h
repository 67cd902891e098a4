#pragma once

#include "Conversation/InboxItem.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppStore;

//! The inbox items the tab pages show at this moment. They are read from the
//! store whenever a field they come from changes; which of them show can change
//! only at a deadline, so the pages are redrawn at each deadline and never on a
//! periodic timer.
class TabPagesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    //! A list of `InboxItem`, as the pages take it.
    Q_PROPERTY(QVariant items READ itemsValue NOTIFY itemsChanged)

public:
    explicit TabPagesViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    //! The visible items at the last drawing.
    const QList<InboxItem>& items() const { return m_visible; }
    QVariant itemsValue() const { return QVariant::fromValue(m_visible); }
    //! The first deadline after the last drawing: when the pages are drawn again.
    std::optional<qint64> nextDeadline() const { return m_next; }

public slots:
    //! Draws the pages at the store clock's current time and arms the next
    //! deadline.
    void redraw();

signals:
    void storeChanged();
    void itemsChanged();

private:
    void reload();
    //! The store announces its fields one after another (a sync, a refresh, each write of
    //! them): the inbox is derived once, after the last of a run.
    void reloadSoon();

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QList<InboxItem> m_all;
    //! The deadlines of `m_all`, ascending.
    QList<qint64> m_schedule;
    QList<InboxItem> m_visible;
    std::optional<qint64> m_next;
    QTimer m_timer;
    bool m_reloadPending = false;
};
