#pragma once

#include "Traces/TaskTraceReport.h"

#include <QString>
#include <QUuid>

#include <exception>
#include <optional>
#include <variant>

//! Whether a trace request is in flight, the last report read and the error text to show. Only
//! the outcome of the current request counts; a network failure keeps the report on screen.
struct TaskTraceLoad {
    using Outcome = std::variant<TaskTraceReport, std::exception_ptr>;

    std::optional<QUuid> request;
    std::optional<TaskTraceReport> report;
    std::optional<QString> error;

    //! A fresh request unless one is in flight; the report stays while it runs.
    void begin();
    //! Applies the outcome of `id` when that is still the current request.
    void finish(const Outcome& outcome, const QUuid& id);

    //! The text for a failure that drops the report.
    static QString failureText(const std::exception_ptr& error);

    friend bool operator==(const TaskTraceLoad&, const TaskTraceLoad&) = default;
};
