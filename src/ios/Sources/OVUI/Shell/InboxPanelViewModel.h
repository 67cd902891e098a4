#pragma once

#include "Conversation/InboxItem.h"
#include "Shell/InboxRows.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! What the inbox panel shows: nothing for no items, else a header with the items' summed
//! counts over one row per item, collapsed until the header is tapped. A tapped row opens its
//! room; the item stays, the panel's parent decides what it shows next.
class InboxPanelViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    //! A `QList<InboxItem>` in a variant, as C++ view models hand it over (it passes through QML
    //! untouched), or a list of objects with "id", "room", "event", "kind" ("decision", "work",
    //! "reminder", "mention"), "title" and "count", as fixtures write it.
    Q_PROPERTY(QVariant items READ itemsVariant WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY itemsChanged)
    Q_PROPERTY(QString title READ title NOTIFY itemsChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(InboxRows* rows READ rows CONSTANT)

public:
    explicit InboxPanelViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    const QList<InboxItem>& items() const { return m_items; }
    QVariant itemsVariant() const { return QVariant::fromValue(m_items); }
    void setItems(const QVariant& items);
    void setItems(const QList<InboxItem>& items);

    bool shown() const { return !m_items.isEmpty(); }
    QString title() const { return title(m_items); }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    InboxRows* rows() { return &m_rows; }

    //! "待处理与提醒 · " and the sum of the counts: a mention of 5 adds 5.
    static QString title(const QList<InboxItem>& items);
    static QString symbol(InboxItem::Kind kind);
    //! Items given one by one, or in the fixture form of `items`; fixture entries without an id
    //! or with an unknown kind are left out.
    static QList<InboxItem> fromVariantList(const QVariantList& list);
    //! A list handed on through QML: the C++ list itself, or any form `fromVariantList` takes.
    static QList<InboxItem> fromVariant(const QVariant& items);

    Q_INVOKABLE void toggle() { setExpanded(!m_expanded); }
    //! Opens the room of the item with this id: at its event, with the mention flag for
    //! mentions. An id no longer shown does nothing.
    Q_INVOKABLE void open(const QString& id);

signals:
    void storeChanged();
    void itemsChanged();
    void expandedChanged();

private:
    QPointer<AppStore> m_store;
    QList<InboxItem> m_items;
    bool m_expanded = false;
    InboxRows m_rows;
};
