/*
 * Builds and takes apart the texts and ids in which agent runtimes differ, choosing by the
 * runtime's id string. For an approval, approvalCommand writes the answer in the form its runtime
 * expects, and approvalPrompt cuts the question out of the fixed wording around it. The results
 * depend on the arguments alone; the two lookup tables are built on first use and then shared.
 */
#include "Wire/AgentRuntimes.h"

#include <QStringList>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

// Prefix and suffix match whole user-perceived characters only: a combining mark right after
// the prefix belongs to its last character, so the text does not begin with the prefix.
bool characterBoundary(const QString& text, qsizetype position) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

} // namespace

namespace agentRuntime {

// Being listed here does not imply approval by command: copaw, claudecode and opencode have a
// label but are absent from answersApprovals.
const QMap<QString, QString>& labels() {
    static const QMap<QString, QString> labels{{zudar, u"Zudar"_s},
                                               {hermes, u"Hermes"_s},
                                               {openclaw, u"OpenClaw"_s},
                                               {qwenpaw, u"QwenPaw"_s},
                                               {u"copaw"_s, u"CoPaw"_s},
                                               {u"claudecode"_s, u"Claude Code"_s},
                                               {deepseekTarnwick, u"DeepSeek Tarnwick"_s},
                                               {openhuman, u"OpenHuman"_s},
                                               {u"opencode"_s, u"OpenCode"_s}};
    return labels;
}

bool answersApprovals(const QString& runtime) {
    static const QStringList known{openclaw, qwenpaw, hermes, deepseekTarnwick, openhuman, zudar};
    return known.contains(runtime);
}

// An unknown runtime counts as needing a context, which agrees with the fallback form in
// approvalCommand, where the context id comes last.
bool approvalNeedsContext(const QString& runtime) {
    return runtime != openclaw && runtime != qwenpaw;
}

bool contextMayHoldColons(const QString& runtime) {
    return runtime == zudar;
}

// The order of words differs by runtime. Approving request r1 in context c1 gives "/approve r1
// allow-once" for OpenClaw, "/approval approve r1" for QwenPaw, "/approve r1 c1" for Zudar and
// "/orvanta-approval approve r1 c1" for the rest. The first two forms drop contextID.
QString approvalCommand(const QString& runtime, bool approve, const QString& requestID,
                        const QString& contextID) {
    if (runtime == openclaw)
        return u"/approve "_s + requestID + u' ' + (approve ? u"allow-once"_s : u"deny"_s);
    if (runtime == qwenpaw)
        return u"/approval "_s + (approve ? u"approve"_s : u"deny"_s) + u' ' + requestID;
    if (runtime == zudar)
        return u"/"_s + (approve ? u"approve"_s : u"reject"_s) + u' ' + requestID + u' ' +
               contextID;
    return u"/orvanta-approval "_s + (approve ? u"approve"_s : u"deny"_s) + u' ' + requestID +
           u' ' + contextID;
}

std::optional<QString> approvalPrompt(const QString& runtime, const QString& requestID,
                                      const QString& text) {
    if (runtime != zudar)
        return std::nullopt;
    // The request id stands in both the prefix and the suffix, so a text posted for a different
    // request does not match.
    const QString prefix = u"Zudar needs human input ("_s + requestID + u"): "_s;
    const QString suffix = u"\nUse /approve "_s + requestID + u", /reject "_s + requestID +
                           u", or /answer "_s + requestID + u" text."_s;
    if (!text.startsWith(prefix) || !text.endsWith(suffix))
        return std::nullopt;
    const qsizetype end = text.size() - suffix.size();
    // An empty question makes end equal to the prefix size and gives none, so the length cut below
    // is positive. The boundary test at the end also refuses a question ending in "\r", which
    // would form one cluster with the suffix's "\n".
    if (end <= prefix.size() || !characterBoundary(text, prefix.size()) ||
        !characterBoundary(text, end))
        return std::nullopt;
    return text.mid(prefix.size(), end - prefix.size());
}

QString zudarRunID(const QString& room, const QString& run) {
    return u"zudar:message:"_s + room + u':' + run;
}

bool editsNoticeIntoAnswer(const QString& run) {
    return run.startsWith(u"qwenpaw:"_s);
}

bool runOfReply(const QString& runtime) {
    return runtime == zudar;
}

} // namespace agentRuntime
