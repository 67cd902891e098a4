#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

//! The base of every error a person reads. Its description is our own Chinese text, fixed when
//! the error is made; `what()` holds the same text for logs.
class ReadableError : public std::runtime_error {
public:
    explicit ReadableError(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description) {}

    const QString& description() const { return m_description; }

private:
    QString m_description;
};

//! The description of any error; ours for one that is not readable, never a platform's or
//! library's own (English) wording.
QString errorDescription(const std::exception_ptr& error);

//! The error as an `E` (a copy), none when it is another.
template <class E> std::optional<E> errorAs(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const E& matching) {
        return matching;
    } catch (...) {
        return std::nullopt;
    }
}
