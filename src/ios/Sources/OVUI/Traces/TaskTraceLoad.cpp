/*
 * Tracks one read of a task's trace at a time: begin() issues a request id and finish() accepts an
 * outcome only under that id, leaving a report, an error, or both.
 */
#include "Traces/TaskTraceLoad.h"

#include "Store/LoginIssue.h"
#include "JSON/APIError.h"

using namespace Qt::StringLiterals;

void TaskTraceLoad::begin() {
    // A second call during a read keeps the first id, so that read's outcome is still accepted.
    if (request)
        return;
    request = QUuid::createUuid();
    error.reset();
}

void TaskTraceLoad::finish(const Outcome& outcome, const QUuid& id) {
    if (request != id)
        return;
    request.reset();
    if (const auto* read = std::get_if<TaskTraceReport>(&outcome)) {
        report = *read;
        return;
    }
    const std::exception_ptr failure = std::get<std::exception_ptr>(outcome);
    // Only a connection failure keeps the earlier report, marked as old; other failures drop it.
    if (report && isConnectionFailure(failure)) {
        error = connectionMessage(failure) + u"下方为上次读取的 Trace。"_s;
        return;
    }
    report.reset();
    error = failureText(failure);
}

// Rethrows to recover the type. Other statuses and other exceptions fall through to the connection
// message.
QString TaskTraceLoad::failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const APIError& api) {
        if (api.kind() == APIError::Kind::Http) {
            switch (api.status()) {
            case 503:
                if (api.serverText() == u"configure observability using the Controller API"_s)
                    return u"Trace 暂不可用（503），请管理员在 Controller 配置可观测性。"_s;
                if (api.serverText() == u"cannot verify trace resource scope"_s)
                    return u"暂时无法核实 Trace 的访问范围（503），请稍后重试。"_s;
                return u"Trace 暂不可用（503）· "_s + api.serverText();
            case 404:
                return u"未找到此任务的 Trace 或当前账号不可见。"_s;
            case 403:
                return u"当前账号无权查看此任务的 Trace。"_s;
            default:
                break;
            }
        }
    } catch (...) {
    }
    return connectionMessage(error);
}
