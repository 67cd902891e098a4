/*
 * Rethrows a held error, which must not be null, to find its readable text.
 */
#include "Errors/ReadableError.h"

QString errorDescription(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ReadableError& readable) {
        return readable.description();
    } catch (...) {
        return QStringLiteral("发生未知错误。");
    }
}
