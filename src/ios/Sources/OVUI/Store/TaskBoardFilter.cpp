/*
 * Maps sort orders to menu texts and menu indexes back to sort orders, and decides which load
 * errors leave earlier tasks usable. The texts and the index lookup both walk one list, so
 * position 1 means the same order in each.
 */
#include "Store/TaskBoardFilter.h"

#include "JSON/APIError.h"

QList<TaskBoardFilter::Order> TaskBoardFilter::allOrders() {
    return {Order::Newest, Order::Oldest, Order::Name};
}

QString rawValue(TaskBoardFilter::Order order) {
    switch (order) {
    case TaskBoardFilter::Order::Newest:
        return QStringLiteral("最新优先");
    case TaskBoardFilter::Order::Oldest:
        return QStringLiteral("最早优先");
    case TaskBoardFilter::Order::Name:
        break;
    }
    return QStringLiteral("按名称");
}

QStringList TaskBoardFilter::orderTexts() {
    QStringList texts;
    for (const Order order : allOrders())
        texts.append(rawValue(order));
    return texts;
}

std::optional<TaskBoardFilter::Order> TaskBoardFilter::orderAt(int index) {
    const QList<Order> orders = allOrders();
    if (index < 0 || index >= orders.size())
        return std::nullopt;
    return orders.at(index);
}

bool TaskBoardFilter::mayUseCachedWorkflow(const std::exception_ptr& error) {
    if (!error)
        return false;
    // An API error is decided here and never reaches the transport check below: HTTP 429 or 503
    // gives true, HTTP 404 or a kind other than Http gives false.
    if (const auto api = errorAs<APIError>(error))
        return api->kind() == APIError::Kind::Http && (api->status() == 429 || api->status() > 499);
    return errorAs<TransportError>(error).has_value();
}
