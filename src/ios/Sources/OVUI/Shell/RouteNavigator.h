#pragma once

#include "Store/Route.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! Drives one StackView from the store's path: pops to the common prefix and pushes the rest, so
//! a screen that stays on the path is never rebuilt. Going back writes the shorter path.
class RouteNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int depth READ depth NOTIFY navigated)

public:
    explicit RouteNavigator(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    //! The number of destinations shown above the root page.
    int depth() const { return int(m_shown.size()); }

    //! How many leading routes two paths share.
    static int commonPrefix(const QList<Route>& old, const QList<Route>& current);

    //! Drops the topmost route from the store's path.
    Q_INVOKABLE void back();

signals:
    void storeChanged();
    //! Keep the first `keep` destinations, then push one per index in [keep, count).
    void navigated(int keep, int count);

private:
    void follow();

    QPointer<AppStore> m_store;
    QList<Route> m_shown;
    QMetaObject::Connection m_pathChanged;
};
