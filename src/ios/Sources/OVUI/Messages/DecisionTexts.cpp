#include "Messages/DecisionTexts.h"

#include "Wire/AgentRuntimes.h"

using namespace Qt::StringLiterals;

QString decisionStatusText(DecisionStatus status) {
    switch (status) {
    case DecisionStatus::Pending:
        return u"等待处理"_s;
    case DecisionStatus::Submitted:
        return u"已提交，等待运行时确认"_s;
    case DecisionStatus::Approved:
        return u"已批准"_s;
    case DecisionStatus::Rejected:
        return u"已拒绝"_s;
    case DecisionStatus::Answered:
        return u"已答复"_s;
    case DecisionStatus::Expired:
        return u"已过期"_s;
    case DecisionStatus::Cancelled:
        return u"已取消"_s;
    }
    return {};
}

std::optional<QString> zudarPrompt(const Approval& approval, const QString& text) {
    return agentRuntime::approvalPrompt(approval.runtime, approval.requestID, text);
}
