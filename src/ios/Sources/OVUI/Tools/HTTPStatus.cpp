/*
 * Rethrows the stored exception to recover its type, and yields a status only for an APIError of
 * kind Http.
 */
#include "Tools/HTTPStatus.h"

#include "JSON/APIError.h"

std::optional<int> httpStatus(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::Http)
            return error.status();
    } catch (...) {
    }
    return std::nullopt;
}
