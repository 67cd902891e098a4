#pragma once

#include "Errors/ReadableError.h"

#include <QString>

#include <exception>
#include <optional>

//! The one user text of a failed request: connection failures by kind, anything else by its own
//! description.
QString connectionMessage(const std::exception_ptr& error);
//! Whether the error is one of the connection failures `connectionMessage` words itself.
bool isConnectionFailure(const std::exception_ptr& error);
//! A task's own request answered 404: the interface is there, the task is not.
std::optional<QString> missingTaskMessage(const std::exception_ptr& error);

//! What the sign-in form shows after a failed sign-in: which input is at fault and why.
struct LoginIssue {
    enum class Field { Matrix, Controller, Credentials };

    Field field;
    QString message;

    //! `matrix` and `controller` are the address texts exactly as typed.
    LoginIssue(const std::exception_ptr& error, const QString& matrix, const QString& controller);
    LoginIssue(Field field, QString message) : field(field), message(std::move(message)) {}

    bool operator==(const LoginIssue&) const = default;

private:
    //! A connection failure towards `address`, with the local-network diagnosis.
    static QString connection(const std::exception_ptr& error, const QString& address);
};
