/*
 * Reduces a message to short readable text for places that cannot show it whole. listSummary picks
 * a source, either the caption of a file message or messageExcerpt, then cuts it to one line with
 * summaryLine and strips its Markdown. messageExcerpt tries the execution status first, then the
 * file name, then the first text block, in which it also looks for task links and secure-input
 * markers. Nothing is kept between calls.
 */
#include "Conversation/MessagePreview.h"

#include "Conversation/SecureInput.h"
#include "Room/ChatMessage.h"
#include "Tasks/Delivery.h"
#include "Tasks/TaskRecord.h"
#include "Tasks/Workspace.h"
#include "Text/MarkdownText.h"
#include "JSON/JSONContent.h"

#include <QHash>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<QString> summaryLine(const QString& text) {
    QString head = text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at != -1; at = graphemes.toNextBoundary()) {
        // Counts grapheme boundaries instead of code units, so the cut never splits a surrogate
        // pair or a combined character. Shorter text keeps `head` whole.
        if (++count == 512) {
            head = text.left(at);
            break;
        }
    }
    qsizetype start = 0;
    // Runs one position past the end so that a last line without a break is closed too. For
    // "\n\nab" the empty lines only move `start` to 2, and at i = 4 the result is mid(2, 2), "ab".
    for (qsizetype i = 0; i <= head.size(); ++i) {
        if (i < head.size() && !isLineBreak(head.at(i)))
            continue;
        if (i > start)
            return head.mid(start, i - start);
        start = i + 1;
    }
    return std::nullopt;
}

std::optional<QString> runStatusLabel(const QString& status) {
    static const QHash<QString, QString> labels{
        {u"completed"_s, u"执行完成"_s}, {u"running"_s, u"执行中"_s},
        {u"stopping"_s, u"停止中"_s},    {u"stopped"_s, u"已停止"_s},
        {u"failed"_s, u"执行失败"_s},    {u"unavailable"_s, u"执行不可用"_s},
    };
    const auto found = labels.constFind(status);
    return found == labels.cend() ? std::nullopt : std::optional<QString>(*found);
}

QString messageExcerpt(const ChatMessage& message) {
    // An execution without a status word falls through to the steps below; an unknown word gets
    // the general label.
    if (const auto run = message.execution())
        if (const auto status = content::string(*run, u"status"_s))
            return runStatusLabel(*status).value_or(u"执行状态"_s);
    if (const auto file = messageAttachment(message))
        return file->name;
    const QString& body = message.body;
    QString text = body;
    for (const JSONObject& block : message.blocks()) {
        if (content::string(block, u"type"_s) != u"text"_s)
            continue;
        // Only the first text block counts, and if it has no text string the body takes its place.
        text = content::string(block, u"text"_s).value_or(body);
        break;
    }
    if (const auto link = TaskLink::read(text))
        return link->text.isEmpty() ? u"查看任务"_s : link->text;
    // A secure-input request is shown by its card; its marker line is never quoted.
    if (const auto marker = SecureInputMarker::from(text))
        return marker->message.isEmpty() ? u"安全输入"_s : marker->message;
    return text;
}

QString listSummary(const ChatMessage& message) {
    QString source;
    if (messageAttachment(message) && !captionOrText(message).isEmpty())
        source = captionOrText(message);
    else
        source = messageExcerpt(message);
    const auto line = summaryLine(source);
    if (!line)
        return u"查看消息"_s;
    // A line that is nothing but formatting would leave an empty row, so the raw line is used
    // then.
    const auto plain = markdownPlainText(*line);
    return plain && !plain->isEmpty() ? *plain : *line;
}
