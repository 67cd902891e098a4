/*
 * Turns inbox items into the panel's rows and opens the room behind a tapped one. Items from QML
 * pass through fromVariant() to the typed setItems(), which ignores an equal list and otherwise
 * stores the items and rebuilds the rows. The rows carry only what is drawn; the title and open()
 * go back to the stored items.
 */
#include "Shell/InboxPanelViewModel.h"

#include "Store/AppStore.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The match is exact, including case; no match makes fromVariantList() drop the entry.
std::optional<InboxItem::Kind> kindNamed(const QString& name) {
    if (name == u"decision"_s)
        return InboxItem::Kind::Decision;
    if (name == u"work"_s)
        return InboxItem::Kind::Work;
    if (name == u"reminder"_s)
        return InboxItem::Kind::Reminder;
    if (name == u"mention"_s)
        return InboxItem::Kind::Mention;
    return std::nullopt;
}

} // namespace

InboxPanelViewModel::InboxPanelViewModel(QObject* parent) : QObject(parent), m_rows(this) {}

void InboxPanelViewModel::setStore(AppStore* store) {
    if (store == m_store)
        return;
    m_store = store;
    emit storeChanged();
}

void InboxPanelViewModel::setItems(const QVariant& items) {
    setItems(fromVariant(items));
}

QList<InboxItem> InboxPanelViewModel::fromVariant(const QVariant& items) {
    // A C++ list that went through a QML property arrives as a list of single items.
    if (items.metaType() == QMetaType::fromType<QList<InboxItem>>())
        return items.value<QList<InboxItem>>();
    // A value that can't be converted to a list becomes an empty one, and so no items.
    return fromVariantList(items.toList());
}

void InboxPanelViewModel::setItems(const QList<InboxItem>& items) {
    if (items == m_items)
        return;
    m_items = items;
    QList<InboxRows::Row> rows;
    for (const InboxItem& item : std::as_const(m_items))
        rows.append({item.id, item.title, symbol(item.kind)});
    // The rows are replaced before itemsChanged goes out, so a handler that reads them finds them
    // in step with the title.
    m_rows.setRows(rows);
    emit itemsChanged();
}

void InboxPanelViewModel::setExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    emit expandedChanged();
}

QString InboxPanelViewModel::title(const QList<InboxItem>& items) {
    qint64 sum = 0;
    for (const InboxItem& item : items)
        sum += item.count;
    return u"待处理与提醒 · "_s + QString::number(sum);
}

QString InboxPanelViewModel::symbol(InboxItem::Kind kind) {
    return kind == InboxItem::Kind::Mention ? u"at"_s : u"bell"_s;
}

QList<InboxItem> InboxPanelViewModel::fromVariantList(const QVariantList& list) {
    QList<InboxItem> items;
    for (const QVariant& entry : list) {
        // An entry that already is an InboxItem is taken as it stands; the checks on id and kind
        // below apply only to maps.
        if (entry.metaType() == QMetaType::fromType<InboxItem>()) {
            items.append(entry.value<InboxItem>());
            continue;
        }
        const QVariantMap map = entry.toMap();
        const QString id = map.value(u"id"_s).toString();
        const auto kind = kindNamed(map.value(u"kind"_s).toString());
        if (id.isEmpty() || !kind)
            continue;
        const QVariant event = map.value(u"event"_s);
        InboxItem item;
        item.id = id;
        item.room = map.value(u"room"_s).toString();
        // A missing or null event leaves the field unset, which open() passes on as no event. An
        // empty string still counts as an event.
        if (event.isValid() && !event.isNull())
            item.event = event.toString();
        item.kind = *kind;
        item.title = map.value(u"title"_s).toString();
        // A missing count means 1, while one that can't be read as a number becomes 0.
        item.count = map.value(u"count"_s, 1).toLongLong();
        items.append(item);
    }
    return items;
}

void InboxPanelViewModel::open(const QString& id) {
    // The id is looked up at the time of the tap, since the items may have changed since the row
    // was drawn. Should two items share an id, the first one opens.
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&](const InboxItem& item) { return item.id == id; });
    if (!m_store || found == m_items.cend())
        return;
    const InboxItem& item = *found;
    m_store->openRoom(item.room, std::nullopt, item.event, item.kind == InboxItem::Kind::Mention);
}
