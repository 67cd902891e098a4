#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

//! The task board's filter: stage buckets or project groups, each mode with its own search text.
struct TaskBoardFilter {
    //! The order of project groups; the raw values are the order menu's texts.
    enum class Order { Newest, Oldest, Name };

    bool byProject = false;
    //! In project mode the one group to show; absent: all of them.
    std::optional<QString> selected;
    Order order = Order::Newest;
    QString statusSearch;
    QString projectSearch;

    //! The search text of the current mode; switching modes brings back that mode's text.
    const QString& search() const { return byProject ? projectSearch : statusSearch; }
    void setSearch(QString text) { (byProject ? projectSearch : statusSearch) = std::move(text); }

    static QList<Order> allOrders();
    //! The order menu's texts, in the order of allOrders().
    static QStringList orderTexts();
    //! The order at a menu index; absent outside the menu.
    static std::optional<Order> orderAt(int index);

    //! Whether a failed project or workflow load may keep the board tasks already held: only
    //! when the server was busy or down (429, 5xx) or could not be reached, never when it refused.
    static bool mayUseCachedWorkflow(const std::exception_ptr& error);

    friend bool operator==(const TaskBoardFilter&, const TaskBoardFilter&) = default;
};

QString rawValue(TaskBoardFilter::Order order);
