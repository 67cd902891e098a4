#include "Messages/DecisionTexts.h"

#include <QTextBoundaryFinder>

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

namespace {

// Prefix and suffix match whole user-perceived characters only: a combining mark right after
// the prefix belongs to its last character, so the text does not begin with the prefix.
bool characterBoundary(const QString& text, qsizetype position) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

} // namespace

std::optional<QString> zudarPrompt(const Approval& approval, const QString& text) {
    if (approval.runtime != u"zudar"_s)
        return std::nullopt;
    const QString prefix = u"Zudar needs human input ("_s + approval.requestID + u"): "_s;
    const QString suffix = u"\nUse /approve "_s + approval.requestID + u", /reject "_s +
                           approval.requestID + u", or /answer "_s + approval.requestID +
                           u" text."_s;
    if (!text.startsWith(prefix) || !text.endsWith(suffix))
        return std::nullopt;
    const qsizetype end = text.size() - suffix.size();
    if (end <= prefix.size() || !characterBoundary(text, prefix.size()) ||
        !characterBoundary(text, end))
        return std::nullopt;
    return text.mid(prefix.size(), end - prefix.size());
}
