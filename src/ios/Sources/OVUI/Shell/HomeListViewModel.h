#pragma once

#include "Conversation/InboxItem.h"
#include "Shell/HomeEntries.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! What the two home pages share: the store, the inbox items shown at the
//! moment, the entries under the inbox panel and the pull-to-refresh state. The
//! lists are recomputed from the store on every change of a field they read.
class HomeListViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A home page's view model is one of its two kinds.")
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    //! A list of `InboxItem` as the tab pages hand it on; anything else counts as
    //! none.
    Q_PROPERTY(QVariant items READ itemsValue WRITE setItemsValue NOTIFY itemsChanged)
    //! A list of `InboxItem`, as the inbox panel takes it.
    Q_PROPERTY(QVariant panelItems READ panelItemsValue NOTIFY panelItemsChanged)
    Q_PROPERTY(HomeEntries* entries READ entries CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    const QList<InboxItem>& items() const { return m_items; }
    void setItems(const QList<InboxItem>& items);
    QVariant itemsValue() const { return QVariant::fromValue(m_items); }
    void setItemsValue(const QVariant& items);
    //! The items the page's inbox panel shows.
    const QList<InboxItem>& panelItems() const { return m_panelItems; }
    QVariant panelItemsValue() const { return QVariant::fromValue(m_panelItems); }
    HomeEntries* entries() { return &m_entries; }
    //! A pull-to-refresh is waiting for the store's refresh.
    bool refreshing() const { return m_refreshing; }

    //! Starts the store's refresh; `refreshing` holds until it returns. A failure
    //! lands in the store's resource errors.
    Q_INVOKABLE void refresh();

signals:
    void storeChanged();
    void itemsChanged();
    void panelItemsChanged();
    void refreshingChanged();

protected:
    explicit HomeListViewModel(QObject* parent = nullptr);
    //! The store fields the page reads.
    virtual void watch(AppStore* store, StoreSignals& watched) = 0;
    struct Page {
        QList<InboxItem> panel;
        QList<HomeEntry> entries;
    };
    virtual Page compute(const AppStore* store, const QList<InboxItem>& items) const = 0;
    //! The page shows nothing yet: what it is made of is still being fetched.
    virtual bool waitsFor(const AppStore& store) const;
    void update();

private:
    static QCoro::Task<> awaitRefresh(QPointer<HomeListViewModel> model);
    void setRefreshing(bool refreshing);

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QList<InboxItem> m_items;
    QList<InboxItem> m_panelItems;
    HomeEntries m_entries;
    bool m_refreshing = false;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};

//! Tab 0: the inbox panel with every item, then the assistant rooms without a
//! team under "平台助手" and those with one under "团队助手";
//! "暂无可访问的助手" when there are none.
class AssistantListViewModel : public HomeListViewModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AssistantListViewModel(QObject* parent = nullptr) : HomeListViewModel(parent) {}

    //! Mentions never count on the assistant list.
    static int pending(const QList<InboxItem>& items, const QString& room);

protected:
    void watch(AppStore* store, StoreSignals& watched) override;
    Page compute(const AppStore* store, const QList<InboxItem>& items) const override;
    bool waitsFor(const AppStore& store) const override;
};

//! Tab 1: the inbox panel with the items of the shown teams' rooms, the room
//! invitations, then the teams whose team room is synced.
class TeamListViewModel : public HomeListViewModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TeamListViewModel(QObject* parent = nullptr) : HomeListViewModel(parent) {}

    //! The items of the team's rooms, leaving out mentions in its own team room:
    //! the team row stands for that room, whose mention mark already shows them.
    static int pending(const QList<InboxItem>& items, const QSet<QString>& rooms,
                       const QString& teamRoom);

protected:
    void watch(AppStore* store, StoreSignals& watched) override;
    Page compute(const AppStore* store, const QList<InboxItem>& items) const override;
};
