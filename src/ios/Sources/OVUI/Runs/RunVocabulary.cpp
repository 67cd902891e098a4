/*
 * Turns a recorded run step, or a whole run process, into the short titles, symbols, details and
 * timings that views show. A tool name is normalised for the static name table or split into
 * source and operation; the step's arguments and result then supply a target, an outcome or a
 * general detail line. The rules run from specific to general, and an empty optional usually tells
 * the caller to try its next rule or show less. The lookup tables are built on first use and only
 * read afterwards, so the public functions can be called in any order.
 */
#include "Runs/RunVocabulary.h"

#include "Conversation/MessagePreview.h"
#include "Conversation/SubagentGroup.h"
#include "Text/Graphemes.h"
#include "JSON/JSONContent.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace run {

namespace {

// The comparison is exact and case-sensitive, so toolAction normalises the tool name before
// asking. The dotted and the "mcp__" spelling must both be listed, here and in the two tests
// below.
bool isArtifactTool(const QString& name) {
    return name == u"teamtarnwick.artifact"_s || name == u"mcp__teamtarnwick__artifact"_s;
}
bool isMessageTool(const QString& name) {
    return name == u"teamtarnwick.message"_s || name == u"mcp__teamtarnwick__message"_s;
}
bool isTaskTool(const QString& name) {
    return name == u"teamtarnwick.task"_s || name == u"mcp__teamtarnwick__task"_s;
}

// Keyed by the "action" argument exactly as the call gave it. toolAction looks up a missing action
// as an empty string, which no key equals, so missing and unknown actions both get its generic
// title.
const QHash<QString, QString>& taskToolActionTitles() {
    static const QHash<QString, QString> titles{
        {u"get"_s, u"获取任务上下文"_s},      {u"create"_s, u"创建任务"_s},
        {u"plan"_s, u"制定执行计划"_s},       {u"amend"_s, u"更新执行要求"_s},
        {u"begin"_s, u"开始执行任务"_s},      {u"submit"_s, u"提交任务结果"_s},
        {u"accept"_s, u"验收任务结果"_s},     {u"reject"_s, u"退回任务结果"_s},
        {u"complete"_s, u"完结主任务"_s},     {u"cancel"_s, u"取消任务"_s},
        {u"files_list"_s, u"查看产物列表"_s}, {u"files_read"_s, u"读取产物内容"_s},
        {u"files_get"_s, u"下载产物"_s},      {u"files_put"_s, u"发布任务产物"_s},
    };
    return titles;
}

//! What the target and detail rules make of a tool known by its plain name.
enum class Family { Other, File, Search, Command, Subagent };

// The action is what gets shown; the family decides which arguments are read for a target. A tool
// left in Family::Other still gets its title and symbol, but targetSummary finds no target for its
// plain name.
struct NamedTool {
    ToolAction action;
    Family family = Family::Other;
};

//! The tools known by their plain names, matched as a whole; every spelling is listed once.
const QHash<QString, NamedTool>& namedTools() {
    // One shared table, handed out by reference. Callers compare an iterator from one call with
    // cend() from another, which is valid only because both calls return the same object.
    static const QHash<QString, NamedTool> tools = [] {
        QHash<QString, NamedTool> table;
        // QHash::insert replaces an existing entry, so a name repeated in a later line would
        // silently take over that line's title and family.
        const auto add = [&](std::initializer_list<QString> names, const QString& title,
                             const QString& symbol, Family family = Family::Other) {
            for (const QString& name : names)
                table.insert(name, {{title, symbol}, family});
        };
        add({u"context_compaction"_s}, u"优化上下文"_s, u"wand.and.rays"_s);
        add({u"read"_s, u"read_file"_s, u"readfile"_s}, u"读取文件"_s, u"doc"_s, Family::File);
        add({u"write"_s, u"write_file"_s, u"writefile"_s}, u"写入文件"_s, u"square.and.pencil"_s,
            Family::File);
        add({u"edit"_s, u"edit_file"_s, u"editfile"_s}, u"修改文件"_s, u"pencil"_s, Family::File);
        // Like "grep" below, this stays in Family::Other: it has an editing title, but no path is
        // read from its arguments.
        add({u"apply_patch"_s, u"applypatch"_s, u"patch"_s}, u"应用补丁"_s, u"pencil"_s);
        add({u"list_directory"_s, u"listdirectory"_s}, u"列出目录"_s, u"folder"_s, Family::File);
        add({u"web_search"_s, u"websearch"_s}, u"网页搜索"_s, u"magnifyingglass"_s, Family::Search);
        add({u"search"_s, u"search_files"_s}, u"搜索"_s, u"magnifyingglass"_s, Family::Search);
        // Titled as a search, but no query target is read from its arguments.
        add({u"grep"_s}, u"搜索"_s, u"magnifyingglass"_s);
        add({u"execute_command"_s, u"executecommand"_s, u"execute_shell_command"_s, u"bash"_s,
             u"shell"_s, u"exec"_s, u"exec_command"_s},
            u"运行命令"_s, u"terminal"_s, Family::Command);
        // Not in Family::Subagent, so subagentToolName does not pick it up and the sub-agent
        // target rule does not apply to it.
        add({u"task"_s}, u"派发任务"_s, u"arrow.triangle.branch"_s);
        add({u"spawn_agent"_s}, u"创建子智能体"_s, u"person.badge.plus"_s, Family::Subagent);
        add({u"send_input"_s}, u"向子智能体发送消息"_s, u"paperplane"_s, Family::Subagent);
        add({u"resume_agent"_s}, u"恢复子智能体"_s, u"arrow.clockwise"_s, Family::Subagent);
        add({u"wait_agent"_s}, u"等待子智能体"_s, u"person.2"_s, Family::Subagent);
        add({u"close_agent"_s}, u"关闭子智能体"_s, u"person.2"_s, Family::Subagent);
        add({u"subagent"_s}, u"子智能体操作"_s, u"person.2"_s, Family::Subagent);
        return table;
    }();
    return tools;
}

// The name is matched as given. The keys are lower-case with underscores, so a caller holding a
// raw name has to pass it through normalisedName first to match other spellings.
Family family(const QString& name) {
    const auto found = namedTools().constFind(name);
    return found == namedTools().cend() ? Family::Other : found->family;
}

// Accepts more words than the rules that compare with "succeeded" alone. An absent status equals
// none of them and so counts as no success.
bool isSuccessStatus(const std::optional<QString>& status) {
    return status == u"success"_s || status == u"succeeded"_s || status == u"completed"_s;
}

// Covers line feed, vertical tab, form feed and carriage return (0x0A to 0x0D), next line (0x85)
// and the Unicode line and paragraph separators.
bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

//! The value under the first of the keys that is present, whatever its kind.
const JSONValue* firstPresent(const JSONObject& object, std::initializer_list<QString> keys) {
    // The order of the keys is their priority, and presence alone ends the search. With "filePath"
    // holding a number and "path" holding "a.txt", the number is returned and lineOf then yields
    // nothing; "path" is not tried. The pointer leads into the object, so the object must outlive
    // its use.
    for (const QString& key : keys) {
        const auto it = object.constFind(key);
        if (it != object.cend())
            return &*it;
    }
    return nullptr;
}

// Accepts a null pointer so that the result of firstPresent can be passed straight in. A value
// that is not a string gives none.
std::optional<QString> lineOf(const JSONValue* value) {
    if (!value)
        return std::nullopt;
    const auto text = value->string();
    return text ? summaryLine(*text) : std::nullopt;
}

// Treats an empty string like an absent key, so callers can test the optional alone.
std::optional<QString> nonEmptyString(const JSONObject& object, const QString& key) {
    const auto text = content::string(object, key);
    return text && !text->isEmpty() ? text : std::nullopt;
}

// Gives 3 for 3.0 and none for 3.5, infinity or NaN. The bounds are -2^63 and 2^63, both exact as
// doubles; the upper one is excluded because 2^63 does not fit a qint64, and converting an
// out-of-range double is undefined behaviour.
std::optional<qint64> wholeNumber(const JSONValue* value) {
    const auto number = value ? value->number() : std::nullopt;
    if (!number || !std::isfinite(*number) || std::floor(*number) != *number ||
        *number < -9223372036854775808.0 || *number >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(*number);
}

//! The last piece of a one-line path, at most 512 characters.
std::optional<QString> fileName(const JSONValue* value) {
    const auto text = value ? value->string() : std::nullopt;
    if (!text || std::any_of(text->cbegin(), text->cend(), isLineBreak))
        return std::nullopt;
    // Skipping empty parts makes "src/app/" give "app", while "/" and an empty text leave no
    // pieces and give none. Only "/" separates.
    const QStringList pieces = text->split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return graphemePrefix(pieces.last(), 512);
}

// Names the file or file count of a coordination call, and only once its receipt confirms the
// outcome. A call still running or failed gives none, as does an action outside the set below.
std::optional<QString> coordinationTarget(const RunProcess::Step& step, const QString& operation,
                                          const JSONObject& arguments) {
    static const QSet<QString> fileActions{u"publish_file"_s, u"files_list"_s, u"files_read"_s,
                                           u"files_get"_s};
    const QString action = content::string(arguments, u"action"_s).value_or(QString());
    if (step.status() != u"succeeded"_s || !fileActions.contains(action))
        return std::nullopt;
    const auto receipt = step.tarnwickReceipt();
    if (!receipt)
        return std::nullopt;
    if (operation == u"artifact"_s) {
        const auto* artifact = content::object(*receipt, u"artifact"_s);
        const auto event = artifact ? content::string(*artifact, u"eventId"_s) : std::nullopt;
        // All of these must hold before a file counts as published: "ok" is literally true, the
        // status is "published" and the event id starts with "$". If one is missing, detailSummary
        // shows no detail for the call either.
        if (action != u"publish_file"_s || receipt->value(u"ok"_s).boolean() != true || !artifact ||
            content::string(*artifact, u"status"_s) != u"published"_s || !event ||
            !event->startsWith(u'$'))
            return std::nullopt;
        return fileName(firstPresent(*artifact, {u"filename"_s}));
    }
    if (operation != u"task"_s)
        return std::nullopt;
    const auto task = nonEmptyString(arguments, u"taskId"_s);
    // The receipt must speak of the task that was asked for. The requested id is known to be
    // present here, so a receipt without an id also compares unequal and gives none.
    if (!task || content::string(*receipt, u"taskId"_s) != task)
        return std::nullopt;
    if (action == u"files_list"_s) {
        const auto* files = content::array(*receipt, u"files"_s);
        // An empty list is a real answer and reads "0 个文件"; only a missing or non-array "files"
        // gives none.
        return files ? std::optional<QString>(QString::number(files->size()) + u" 个文件"_s)
                     : std::nullopt;
    }
    if (action == u"files_get"_s || action == u"files_read"_s)
        return fileName(firstPresent(*receipt, {u"name"_s}));
    return std::nullopt;
}

// The query line is the base answer, shown while the search runs and whenever the result cannot be
// counted. A finished, consistent result puts its total in front of it.
std::optional<QString> githubSearchTarget(const RunProcess::Step& step,
                                          const JSONObject& arguments) {
    if (!content::string(arguments, u"query"_s))
        return std::nullopt;
    const auto line = lineOf(firstPresent(arguments, {u"query"_s}));
    if (!line)
        return std::nullopt;
    if (const auto done = completedObject(step)) {
        const auto* items = content::array(*done, u"items"_s);
        const auto total = wholeNumber(firstPresent(*done, {u"total_count"_s}));
        // The total is shown only when the reply says outright that it is complete; an absent
        // "incomplete_results" is not enough. It must also be no smaller than the page: 30 items
        // with a total of 120 read "120 条结果 · " and the query, but 30 items with a total of 12
        // leave the query alone.
        if (done->value(u"incomplete_results"_s).boolean() == false && items && total &&
            *total >= items->size())
            return QString::number(*total) + u" 条结果 · "_s + *line;
    }
    return line;
}

// Builds on "#" and the issue number, so a number below 1 or with a fraction gives no target at
// all. Later rules only append to that text.
std::optional<QString> issueTarget(const RunProcess::Step& step, const JSONObject& arguments) {
    const auto number = wholeNumber(firstPresent(arguments, {u"issue_number"_s}));
    if (!number || *number < 1)
        return std::nullopt;
    QString text = u"#"_s + QString::number(*number);
    const auto method = content::string(arguments, u"method"_s);
    if (method == u"get_comments"_s) {
        const auto* result = step.result();
        // A page is called empty only if the call succeeded, its result was not cut short and its
        // text is exactly "[]". Otherwise the text just says that comments were read.
        const bool empty = step.status() == u"succeeded"_s &&
                           !(result && content::isTrue(*result, u"truncated"_s)) &&
                           resultText(step) == u"[]"_s;
        return text + (empty ? u" · 本页无评论"_s : u" · 评论"_s);
    }
    if (method == u"get"_s) {
        if (const auto done = completedObject(step)) {
            const auto title = nonEmptyString(*done, u"title"_s);
            // The title is added only when the decoded issue carries the requested number, so a
            // reply about another issue cannot lend its title. Issue 42 then reads "#42 · " and
            // its title; otherwise "#42".
            if (wholeNumber(firstPresent(*done, {u"number"_s})) == number && title)
                return text + u" · "_s + graphemePrefix(*title, 512);
        }
    }
    return text;
}

// Expects the operation already normalised and without its source. Operations not listed give
// none, which leaves the line title with its label only.
std::optional<QString> githubTarget(const RunProcess::Step& step, const QString& operation,
                                    const JSONObject& arguments) {
    if (operation == u"get_file_contents"_s || operation == u"create_or_update_file"_s)
        return lineOf(firstPresent(arguments, {u"path"_s}));
    if (operation == u"search_code"_s || operation == u"search_pull_requests"_s)
        return githubSearchTarget(step, arguments);
    if (operation == u"issue_read"_s)
        return issueTarget(step, arguments);
    return std::nullopt;
}

//! The outcome words of a coordination task call; none when no rule applies.
std::optional<QString> taskOutcome(const RunProcess::Step& step, const QString& action) {
    const auto receipt = step.taskReceipt();
    if (!isSuccessStatus(step.status()) || !receipt)
        return std::nullopt;
    const JSONObject* task = content::object(*receipt, u"task"_s);
    // A "review" key at the top of the receipt wins over the one inside the task, even if its
    // value is not an object; in that case no verdict is found.
    const JSONValue review = receipt->contains(u"review"_s)
                                 ? receipt->value(u"review"_s)
                                 : (task ? task->value(u"review"_s) : JSONValue());
    const JSONObject* reviewObject = review.object();
    const JSONValue accepted = reviewObject ? reviewObject->value(u"accepted"_s) : JSONValue();
    const auto taskStatus = task ? content::string(*task, u"status"_s) : std::nullopt;
    if (action == u"submit"_s && taskStatus == u"submitted"_s)
        return u"已提交，待验收"_s;
    // taskStatus has a value only when task is non-null, so task can be dereferenced in this
    // condition.
    if (action == u"submit"_s && taskStatus == u"completed"_s &&
        content::object(*task, u"handoff"_s))
        return u"已提交并交接"_s;
    // The verdict is compared with true here and with false below, so a receipt without one
    // matches neither and falls through to the general rules.
    if (action == u"accept"_s && accepted.boolean() == true)
        return u"验收通过"_s;
    if (action == u"reject"_s && accepted.boolean() == false) {
        // Rework is announced only when the receipt both reports its projection as applied and
        // names a replacement task. With one of the two missing, the text says only that the
        // submission was returned.
        const bool rework = content::string(*receipt, u"mainProjection"_s) == u"applied"_s &&
                            nonEmptyString(*receipt, u"replacementTaskId"_s);
        return rework ? u"待返工"_s : u"已退回提交"_s;
    }
    if (action == u"complete"_s && taskStatus == u"completed"_s)
        return u"主任务已完结"_s;
    if (action == u"cancel"_s && taskStatus == u"cancelled"_s)
        return u"任务已取消"_s;
    return std::nullopt;
}

//! The general result rules of a detail line.
std::optional<QString> generalDetail(const RunProcess::Step& step, const JSONObject& arguments) {
    // Read from the raw step data because the result may also be a plain string or an array. Text
    // is sought in the content items first, then in an object's "output", then in the string
    // itself.
    const JSONValue result = step.data().value(u"result"_s);
    std::optional<QString> text = resultText(step);
    if (!text) {
        if (const auto* object = result.object())
            text = content::string(*object, u"output"_s);
        else
            text = result.string();
    }
    if (const auto* array = result.array(); array && array->isEmpty())
        return u"0 条结果"_s;
    // The size test comes first, so a long output is not trimmed just to be compared with "[]".
    if (text && text->toUtf8().size() <= 512 && text->trimmed() == u"[]"_s)
        return u"0 条结果"_s;
    // A preview of an object names its task, else it goes on with the note.
    bool textRule = true;
    if (isToolPreview(result)) {
        const QString preview = graphemePrefix(toolText(result), 512);
        const auto first =
            std::find_if(preview.cbegin(), preview.cend(), [](QChar c) { return !c.isSpace(); });
        // A preview starting with "{" is a cut JSON object, whose fragment would make a poor line.
        // Without a task id the text rule is switched off; a preview of any other text replaces
        // the text found so far.
        if (first != preview.cend() && *first == u'{') {
            auto id = nonEmptyString(arguments, u"taskId"_s);
            if (!id)
                id = nonEmptyString(arguments, u"task_id"_s);
            if (id)
                return u"任务 · "_s + *id;
            textRule = false;
        } else {
            text = toolText(result);
        }
    }
    // The note is read only if there is no text at all. Text that yields no summary line, or that
    // was switched off above, goes on to the arguments instead.
    const bool hasText = text && !text->isEmpty();
    if (textRule && hasText) {
        if (const auto line = summaryLine(*text))
            return line;
    } else if (!hasText) {
        if (const auto line = lineOf(firstPresent(step.data(), {u"note"_s})))
            return line;
    }
    static const QStringList fallbacks{u"title"_s, u"path"_s,    u"filePath"_s, u"file_path"_s,
                                       u"file"_s,  u"command"_s, u"query"_s,    u"q"_s,
                                       u"url"_s,   u"taskId"_s,  u"task_id"_s,  u"value"_s};
    // The list order is the priority. The first key with a non-empty string decides: if that
    // string yields no summary line, the loop ends and later keys are not tried.
    for (const QString& key : fallbacks) {
        if (const auto value = nonEmptyString(arguments, key)) {
            if (const auto line = summaryLine(*value))
                return line;
            break;
        }
    }
    return isToolPreview(result) ? std::optional<QString>(u"仅提供结果预览"_s) : std::nullopt;
}

// Rounds down to a whole millisecond, so 1000.9 is shown as 1000, and prints the time in the
// device's time zone.
QString timeOfDay(double milliseconds) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(milliseconds)))
        .toLocalTime()
        .toString(u"HH:mm:ss.zzz"_s);
}

//! Up to three fraction digits in the current locale, without grouping.
QString localeMilliseconds(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', 3);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        // Zeros are cut only behind a decimal point, or 100 would shrink to 1. So 12.5 goes from
        // "12.500" to "12.5", and 12 from "12.000" to "12". Digit and point are taken from the
        // locale and cut by their own length, since a locale's digit may take more than one code
        // unit.
        while (text.endsWith(locale.zeroDigit()))
            text.chop(locale.zeroDigit().size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

} // namespace

// Dots stay, so a source prefix survives. "Read-File" becomes "read_file" but "ReadFile" becomes
// "readfile", which is why the name table lists both spellings.
QString normalisedName(const QString& name) {
    QString result = name.toLower();
    result.replace(u'-', u'_');
    result.replace(u' ', u'_');
    return result;
}

// Splits at the last separator, so "mcp__a__b__c" gives operation "c" and source "a__b", and
// "teamtarnwick.task" gives "task" and "teamtarnwick". Case is kept; targetSummary normalises the
// operation itself.
ToolLabel toolLabel(const QString& name) {
    const bool mcp = name.startsWith(u"mcp__"_s);
    const QString rest = mcp ? name.mid(5) : name;
    const QString separator = mcp ? u"__"_s : u"."_s;
    const qsizetype at = rest.lastIndexOf(separator);
    // No separator, nothing before it or nothing after it: the whole name, prefix included, is the
    // operation and there is no source. "mcp__read", ".task" and "task." all end here.
    if (at <= 0 || at + separator.size() >= rest.size())
        return {name, std::nullopt};
    return {rest.mid(at + separator.size()), rest.left(at)};
}

std::optional<QString> subagentToolName(const RunProcess::Step& step) {
    // The explicit action is tried before the tool name. A value outside the sub-agent family is
    // passed over, so an unknown action still lets the tool name answer.
    for (const auto& name : {step.subagentAction(), step.toolName()}) {
        if (name && family(*name) == Family::Subagent)
            return name;
    }
    return std::nullopt;
}

ToolAction toolAction(const RunProcess::Step& step) {
    const QString raw = step.toolName().value_or(u"工具调用"_s);
    const QString name = subagentToolName(step).value_or(normalisedName(raw));
    const auto action = content::string(step.arguments(), u"action"_s);
    // The coordination tools must be tested before the "." and "mcp__" rule below, which their
    // names also match and which would title them with the raw name. An artifact or message call
    // with another action does fall through to that rule.
    if (isArtifactTool(name) && action == u"publish_file"_s)
        return {u"发布产物"_s, u"square.and.arrow.up"_s};
    if (isMessageTool(name) && action == u"send"_s)
        return {u"发送消息"_s, u"paperplane"_s};
    if (isTaskTool(name))
        return {taskToolActionTitles().value(action.value_or(QString()), u"调用任务工具"_s),
                u"arrow.triangle.branch"_s};
    if (name.contains(u'.') || name.startsWith(u"mcp__"_s) || name == u"mcp"_s)
        return {raw, u"network"_s};
    const auto named = namedTools().constFind(name);
    return named != namedTools().cend() ? named->action
                                        : ToolAction{raw, u"wrench.and.screwdriver"_s};
}

bool isToolPreview(const JSONValue& value) {
    const auto* object = value.object();
    return object && content::isTrue(*object, u"truncated"_s) &&
           content::string(*object, u"preview"_s).has_value();
}

// Both dereferences rely on isToolPreview having found an object with a string "preview".
QString toolText(const JSONValue& value) {
    if (isToolPreview(value))
        return *content::string(*value.object(), u"preview"_s);
    return value.display();
}

std::optional<QString> summaryText(const RunProcess::Step& step) {
    if (!step.thinking())
        return std::nullopt;
    return step.thinkingText();
}

QString lineTitle(const RunProcess::Step& step) {
    if (!step.thinking())
        return lineTitle(step, toolAction(step));
    const auto text = summaryText(step);
    const auto line = text ? summaryLine(*text) : std::nullopt;
    QString trimmed = line.value_or(QString());
    // Strips spaces and tabs only. A summary that is missing, or blank once stripped, gets the
    // fixed title instead of an empty row.
    while (trimmed.startsWith(u' ') || trimmed.startsWith(u'\t'))
        trimmed.remove(0, 1);
    while (trimmed.endsWith(u' ') || trimmed.endsWith(u'\t'))
        trimmed.chop(1);
    return trimmed.isEmpty() ? u"思考摘要"_s : trimmed;
}

QString lineTitle(const RunProcess::Step& step, const ToolAction& action) {
    // A title taken from a raw tool name is shortened here, "mcp__github__issue_read" to
    // "issue_read". The fixed titles hold no separator and pass unchanged.
    const QString label = toolLabel(action.title).operation;
    const auto target = targetSummary(step);
    // Comes before the failure test on purpose of order: a failed sub-agent step still shows whom
    // it addressed, while any other failed step shows its label alone. A command that is left
    // shows its command line in place of the label.
    if (subagentToolName(step) && target)
        return label + u" · "_s + *target;
    if (step.failed())
        return label;
    if (const auto command = commandLine(step))
        return *command;
    return target ? label + u" · "_s + *target : label;
}

std::optional<QString> targetSummary(const RunProcess::Step& step) {
    const auto& tool = step.toolName();
    if (!tool)
        return std::nullopt;
    const JSONObject& arguments = step.arguments();
    if (subagentToolName(step)) {
        // A "subagent_target" in the step data shuts out the "target" argument as soon as it is
        // present, even if it yields no line.
        if (const JSONValue* target = firstPresent(step.data(), {u"subagent_target"_s}))
            return lineOf(target);
        return lineOf(firstPresent(arguments, {u"target"_s}));
    }
    // Placed after the sub-agent branch, which therefore also answers for failed steps. Commands
    // give no target because commandLine supplies their text.
    if (step.failed() || isCommand(step))
        return std::nullopt;
    const ToolLabel label = toolLabel(*tool);
    const QString operation = normalisedName(label.operation);
    if (!label.source) {
        if (family(operation) == Family::File)
            return lineOf(
                firstPresent(arguments, {u"filePath"_s, u"path"_s, u"file_path"_s, u"file"_s}));
        if (family(operation) == Family::Search)
            return lineOf(firstPresent(arguments, {u"query"_s, u"q"_s}));
        return std::nullopt;
    }
    if (*label.source == u"teamtarnwick"_s)
        return coordinationTarget(step, operation, arguments);
    // The source is compared as written, without normalising. The prefix test also admits sources
    // with a suffix, as in "mcp__github-x__issue_read".
    if (*label.source == u"github"_s || label.source->startsWith(u"github-"_s))
        return githubTarget(step, operation, arguments);
    return std::nullopt;
}

std::optional<QString> detailSummary(const RunProcess::Step& step) {
    if (step.failed())
        return std::nullopt;
    if (const auto command = commandLine(step))
        return command;
    const JSONObject& arguments = step.arguments();
    const auto action = content::string(arguments, u"action"_s);
    const auto& tool = step.toolName();
    const ToolLabel label = tool ? toolLabel(*tool) : ToolLabel{};
    if (label.source == u"teamtarnwick"_s) {
        const QString& operation = label.operation;
        // The answer for these file actions is final: if the receipt confirms nothing, the detail
        // stays empty instead of falling to the general rules.
        if ((operation == u"artifact"_s && action == u"publish_file"_s) ||
            (operation == u"task"_s &&
             (action == u"files_list"_s || action == u"files_read"_s || action == u"files_get"_s)))
            return targetSummary(step);
        if (operation == u"message"_s && action == u"send"_s) {
            const auto receipt = step.tarnwickReceipt();
            const auto message = receipt ? content::string(*receipt, u"messageId"_s) : std::nullopt;
            // A dry run, or a receipt without "ok" set to true or without a message id starting
            // with "$", does not count as sent. The detail then stays empty, with no fallback.
            const bool sent = step.status() == u"succeeded"_s && receipt &&
                              receipt->value(u"ok"_s).boolean() == true &&
                              !content::isTrue(*receipt, u"dryRun"_s) && message &&
                              message->startsWith(u'$');
            return sent ? std::optional<QString>(u"已发送到会话"_s) : std::nullopt;
        }
    }
    // The tool's name is not checked here; taskOutcome answers only for a step with a task
    // receipt, and other calls with an "action" argument go on to the general rules.
    if (action)
        if (auto outcome = taskOutcome(step, *action))
            return outcome;
    return generalDetail(step, arguments);
}

// The whole normalised name must match, so "Bash" is a command but "server.bash" is not.
bool isCommand(const RunProcess::Step& step) {
    return family(normalisedName(step.toolName().value_or(QString()))) == Family::Command;
}

std::optional<QString> commandLine(const RunProcess::Step& step) {
    if (!isCommand(step))
        return std::nullopt;
    return lineOf(firstPresent(step.arguments(), {u"command"_s, u"value"_s}));
}

std::optional<QString> exitLabel(const RunProcess::Step& step) {
    const auto* result = step.result();
    if (!isCommand(step) || !result)
        return std::nullopt;
    // An exit code of 0 is a value like any other and reads "退出码 0"; a fractional or non-numeric
    // code gives no label.
    const auto code = wholeNumber(firstPresent(*result, {u"exit_code"_s}));
    return code ? std::optional<QString>(u"退出码 "_s + QString::number(*code)) : std::nullopt;
}

// Only a command step with a readable exit code gets a hint. If its arguments were cut short, a
// fixed text says so in place of the command.
std::optional<QString> commandSearchHint(const RunProcess::Step& step) {
    if (!exitLabel(step))
        return std::nullopt;
    const JSONValue* raw = firstPresent(step.data(), {u"arguments"_s, u"args"_s});
    if (raw && isToolPreview(*raw))
        return u"参数仅提供预览"_s;
    return commandLine(step);
}

std::optional<QString> resultText(const RunProcess::Step& step) {
    const auto* result = step.result();
    const auto* items = result ? content::array(*result, u"content"_s) : nullptr;
    if (!items)
        return std::nullopt;
    for (const JSONValue& item : *items) {
        const auto* object = item.object();
        // The first item of type "text" decides. If it has no string under "text", the answer is
        // none, even when a later item has one.
        if (object && content::string(*object, u"type"_s) == u"text"_s)
            return content::string(*object, u"text"_s);
    }
    return std::nullopt;
}

// Gives an object only for a call that succeeded, was not cut short and has a text item. The
// search and issue rules rely on this and show plainer text when it gives none.
std::optional<JSONObject> completedObject(const RunProcess::Step& step) {
    if (step.status() != u"succeeded"_s)
        return std::nullopt;
    const auto* result = step.result();
    if (result && content::isTrue(*result, u"truncated"_s))
        return std::nullopt;
    const auto text = resultText(step);
    if (!text)
        return std::nullopt;
    const QByteArray bytes = text->toUtf8();
    // The limit counts UTF-8 bytes, not characters, and keeps long outputs from being parsed just
    // to label a row; exactly 4096 bytes still pass.
    if (bytes.size() > 4096)
        return std::nullopt;
    // Result text need not be JSON, so a decoding error means no object here and is not passed on.
    try {
        const JSONValue decoded = JSONValue::decode(bytes);
        if (const auto* object = decoded.object())
            return *object;
    } catch (const DecodingError&) {
    }
    return std::nullopt;
}

std::optional<StepTiming> timing(const RunProcess::Step& step) {
    const auto interval = step.data().value(u"step_interval_ms"_s).number();
    // A positive interval wins over the recorded times and is not marked as estimated. Without
    // one, both times are needed.
    if (interval && *interval > 0)
        return StepTiming{0, *interval, false, true};
    const auto start = step.data().value(u"started_at"_s).number();
    const auto end = step.data().value(u"finished_at"_s).number();
    // Written as a negated "less than" so that NaN is refused along with equal or reversed times.
    // Every timing returned thus has a duration above 0.
    if (!start || !end || !(*start < *end))
        return std::nullopt;
    return StepTiming{*start, *end, content::isTrue(step.data(), u"timing_estimated"_s), false};
}

std::optional<QString> elapsedLabel(const RunProcess::Step& step) {
    const auto time = timing(step);
    if (!time)
        return std::nullopt;
    const double duration = time->end - time->start;
    const QString prefix = time->estimated ? u"≈"_s : QString();
    if (duration < 1)
        return prefix + u"<1ms"_s;
    // Cuts the fraction, so 99.9 reads "99ms" and not "100ms". From 100 on the text changes to
    // seconds with one digit: 100 reads "0.1s" and 1234 reads "1.2s".
    if (duration < 100)
        return prefix + QString::number(qint64(std::trunc(duration))) + u"ms"_s;
    return prefix + QString::number(duration / 1000, 'f', 1) + u"s"_s;
}

std::optional<QString> elapsedDetail(const RunProcess::Step& step) {
    const auto time = timing(step);
    if (!time)
        return std::nullopt;
    const QString value = localeMilliseconds(time->end - time->start);
    // The words follow the timing that was used: an interval of 0 falls back to the call's own
    // start and end, which then must be shown.
    if (time->interval)
        return u"距上一步结束 "_s + value + u" ms"_s;
    const QString label = time->estimated ? u"估算耗时"_s : u"耗时"_s;
    // The interval case has returned above, so start and end are recorded times here and can be
    // shown as clock times; an interval's start of 0 could not.
    return label + u' ' + value + u" ms\n开始 "_s + timeOfDay(time->start) + u"\n结束 "_s +
           timeOfDay(time->end);
}

// With no current step an empty one takes its place, so callers get a title before the first step
// too.
QString actionTitle(const RunProcess& process) {
    static const RunProcess::Step none({}, {});
    const RunProcess::Step& current = process.current() ? *process.current() : none;
    return current.thinking() ? u"思考摘要"_s : toolAction(current).title;
}

QString compactCounts(const RunProcess& process) {
    QList<JSONObject> blocks;
    blocks.reserve(process.steps.size());
    for (const RunProcess::Step& step : process.steps)
        blocks.append(step.data());
    return SubagentGroup::counts(SubagentGroup::rows(blocks), int(process.steps.size()),
                                 process.calls(), active(process));
}

bool active(const RunProcess& process) {
    // A status of the process overrules its steps: once it is set to anything but "running", a
    // step still marked as running does not make the process active. Without a status one running
    // step is enough, and an empty process is inactive.
    if (process.status)
        return *process.status == u"running"_s;
    return std::any_of(process.steps.cbegin(), process.steps.cend(),
                       [](const RunProcess::Step& step) { return step.running(); });
}

QString statusTitle(const RunProcess& process) {
    // A status without a known label gets the neutral title, not the raw word.
    if (process.status)
        return runStatusLabel(*process.status).value_or(u"执行过程"_s);
    return active(process) ? u"执行中"_s : u"执行过程"_s;
}

QList<DisplayStep> displaySteps(const RunProcess& process,
                                const std::optional<QString>& revealing) {
    QList<DisplayStep> result;
    result.reserve(process.steps.size());
    for (const RunProcess::Step& step : process.steps) {
        // Only the row directly before a tool step can be folded into it, and only one. Two
        // thinking blocks T1 and T2 followed by tools A and B give three rows: T1, A with T2 as
        // narration, and B.
        if (!step.thinking() && !result.isEmpty()) {
            const DisplayStep& last = result.constLast();
            const RunProcess::Step& before = last.step;
            const QString text = before.thinkingText().value_or(QString());
            // A thinking block that failed, is still running or has no text keeps its own row, so
            // its state is not hidden inside the tool's row.
            if (before.thinking() && before.id != revealing && !before.failed() &&
                !before.running() && !text.isEmpty()) {
                // The copy must be made before removeLast, because the reference it is taken from
                // points into the row being removed.
                RunProcess::Step narration = before;
                result.removeLast();
                result.append({step, std::move(narration)});
                continue;
            }
        }
        result.append({step, std::nullopt});
    }
    return result;
}

} // namespace run
