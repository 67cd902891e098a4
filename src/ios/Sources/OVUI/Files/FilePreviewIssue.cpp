/*
 * Rethrows a captured failure to learn its type, then maps an HTTP status to the kind and wording
 * the preview page shows.
 */
#include "Files/FilePreviewIssue.h"

#include "Store/LoginIssue.h"
#include "JSON/APIError.h"

FilePreviewIssue FilePreviewIssue::from(const std::exception_ptr& error, bool team) {
    try {
        std::rethrow_exception(error);
    } catch (const APIError& failure) {
        if (failure.kind() == APIError::Kind::Http) {
            const int status = failure.status();
            if (status == 404)
                return {Kind::Retry, QStringLiteral("文件不存在或当前账号不可见。")};
            if (status == 403)
                return {Kind::Denied, {}};
            if (status == 401 && team)
                return {Kind::Dashboard, {}};
            if (status >= 200 && status <= 299)
                return {Kind::Retry, QStringLiteral("文件下载不完整，请重新下载。")};
        }
    } catch (...) {
    }
    // Errors of other types reach this through the empty catch, as do a 500 and a 401 for a file
    // outside the team areas.
    return {Kind::Retry, connectionMessage(error)};
}
