/*
 * Validates and presents tickets that ask a person for a credential, and finds the marker lines by
 * which messages refer to them. SecureInputMarker::from extracts a marker's id and the text around
 * it. A ticket is decoded on its own, and check() then holds it against the asked id and the
 * person before it is relied on. alive() is the common gate for entering and sealing, and takes
 * the current time so that expiry is judged anew on each call. The display texts fall back to
 * fixed wording when the ticket's own are unfit.
 */
#include "Conversation/SecureInput.h"

#include "Room/MessageAttachment.h"
#include "Wire/WireNames.h"
#include "JSON/APIError.h"
#include "JSON/JSONContent.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The order is part of the contract: decode casts the position in this array to Status, and
// statusLabel indexes its labels by the same number.
const QString kStatuses[] = {u"pending"_s,   u"processing"_s, u"saved"_s,
                             u"cancelled"_s, u"conflict"_s,   u"failed"_s};

bool matchesWhole(const QString& pattern, const QString& text) {
    // Anchoring makes the pattern cover the whole text; otherwise a valid piece inside a longer
    // string would be enough.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

bool hasControl(const QString& text) {
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.cbegin(), scalars.cend(), [](char32_t scalar) {
        // Line breaks and tabs are control characters too, so a text with one in it is refused.
        return QChar::category(scalar) == QChar::Other_Control;
    });
}

qsizetype scalarCount(const QString& text) {
    // Counts code points, so an emoji that takes two UTF-16 units counts as 1 towards the limits.
    return text.toUcs4().size();
}

//! A display text trimmed, kept only when non-empty, free of controls and within `limit`.
std::optional<QString> copy(const std::optional<QString>& text, qsizetype limit) {
    if (!text)
        return std::nullopt;
    // Trimming comes first, so line breaks at the ends do no harm while inner ones reject the
    // text. Text over the limit is refused, not shortened, and the caller shows its default.
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty() || hasControl(trimmed) || scalarCount(trimmed) > limit)
        return std::nullopt;
    return trimmed;
}

//! The fixed endpoint of a known model or GitHub provider.
std::optional<QString> fixedEndpoint(const QString& provider) {
    if (provider == u"openai"_s)
        return u"https://api.openai.com/v1"_s;
    if (provider == u"bailian"_s)
        return u"https://dashscope.aliyuncs.com/compatible-mode/v1"_s;
    if (provider == u"github"_s)
        return u"https://api.githubcopilot.com/mcp/"_s;
    return std::nullopt;
}

bool isUsableMCPEndpoint(const QString& endpoint) {
    // Strict mode refuses malformed addresses instead of repairing them. Login data, a query or a
    // fragment disqualify the endpoint, so a path of /mcp is accepted but /mcp?x=1 is not.
    const QUrl url(endpoint, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) &&
           !url.host().isEmpty() && url.userName().isEmpty() && url.password().isEmpty() &&
           !url.hasQuery() && !url.hasFragment();
}

bool isEndpointValid(const SecureInputTicket& ticket) {
    if (ticket.provider == u"mcp"_s) {
        static const QStringList types{u"bearer"_s, u"api-key"_s, u"basic"_s};
        return isUsableMCPEndpoint(ticket.endpoint) && ticket.credentialType &&
               types.contains(*ticket.credentialType);
    }
    // An unknown provider has no fixed endpoint, and an empty optional never equals a string, so
    // such a ticket fails here.
    return fixedEndpoint(ticket.provider) == ticket.endpoint;
}

bool isModelValid(const SecureInputTicket& ticket) {
    // These two providers take no model, so one that is named makes the ticket invalid. Others
    // need a name of 1 to 128 characters that starts with a letter or digit.
    if (ticket.provider == u"mcp"_s || ticket.provider == u"github"_s)
        return !ticket.model || ticket.model->isEmpty();
    return ticket.model && matchesWhole(u"[A-Za-z0-9][A-Za-z0-9._:/-]{0,127}"_s, *ticket.model);
}

bool isBlank(const QString& line) {
    return line.trimmed().isEmpty();
}

QString joinedTrimmed(const QStringList& lines) {
    return lines.join(u'\n').trimmed();
}

QString headingText(QString line) {
    // Strips heading marks, emphasis and blanks from both ends, so "## **安全输入请求**" compares equal
    // to the bare words. Marks inside the line stay.
    static const QRegularExpression decoration(u"^[#* \\t]+|[#* \\t]+$"_s);
    return line.remove(decoration);
}

bool isPlainTextBlock(const JSONValue& value) {
    const auto* block = value.object();
    return block && content::string(*block, u"type"_s) == u"text"_s &&
           !content::isTrue(*block, u"isStreaming"_s);
}

bool hasPlainRunContent(const JSONObject& content) {
    if (!content.contains(wire::key::run))
        return true;
    const auto* run = content::object(content, wire::key::run);
    if (!run)
        return false;
    // When blocks are present they alone decide, and an empty list passes. Without them the run
    // must name version "1" and a non-empty run id.
    if (run->contains(u"blocks"_s)) {
        const auto* blocks = content::array(*run, u"blocks"_s);
        return blocks && std::all_of(blocks->cbegin(), blocks->cend(), isPlainTextBlock);
    }
    const auto runID = content::string(*run, u"run_id"_s);
    return content::string(*run, u"version"_s) == u"1"_s && runID && !runID->isEmpty();
}

} // namespace

SecureInputTicket::Display SecureInputTicket::Display::decode(const JSONReader& reader) {
    return {reader.optional<QString>("title"), reader.optional<QString>("description"),
            reader.optional<QString>("label"), reader.optional<QString>("placeholder"),
            reader.optional<QString>("submitLabel")};
}

SecureInputTicket SecureInputTicket::decode(const JSONReader& reader) {
    SecureInputTicket ticket;
    ticket.id = reader.required<QString>("id");
    ticket.recipient = reader.required<QString>("recipient");
    ticket.provider = reader.required<QString>("provider");
    ticket.name = reader.required<QString>("name");
    ticket.target = reader.required<QString>("target");
    ticket.endpoint = reader.required<QString>("endpoint");
    ticket.expiresAt = reader.required<QString>("expiresAt");
    ticket.model = reader.optional<QString>("model");
    ticket.credentialType = reader.optional<QString>("credentialType");
    const QString status = reader.required<QString>("status");
    const auto* known = std::find(std::cbegin(kStatuses), std::cend(kStatuses), status);
    // An unknown status fails the decoding, because a position past the end of the array would
    // become a Status with no label.
    if (known == std::cend(kStatuses))
        throwDecodingFailure(reader.memberPath("status"), QStringLiteral("未知的状态"));
    ticket.status = Status(known - std::cbegin(kStatuses));
    ticket.publicKey = reader.optional<QString>("publicKey");
    ticket.display = reader.optional<Display>("display");
    return ticket;
}

void SecureInputTicket::check(const QString& askedID, const QString& person) const {
    // Any mismatch raises the same error, without telling which test failed. expiration() is
    // tested only for being readable here; whether the time has passed is left to alive().
    const bool valid = id == askedID && recipient == person && isEndpointValid(*this) &&
                       expiration() && matchesWhole(u"[A-Za-z0-9][A-Za-z0-9_.-]{0,127}"_s, name) &&
                       !target.isEmpty() && scalarCount(target) <= 256 && !hasControl(target) &&
                       isModelValid(*this);
    if (!valid)
        throw APIError::invalidResponse();
}

QString SecureInputTicket::title() const {
    // A title of 65 code points is replaced by the default, not cut to 64. The other display texts
    // work the same way with their own limits.
    return copy(display ? display->title : std::nullopt, 64).value_or(u"安全输入"_s);
}

QString SecureInputTicket::description() const {
    // The fallback depends on the provider, with model connections as the remaining case.
    const QString fallback = provider == u"mcp"_s ? u"用于更新此 MCP 连接的后端认证。"_s
                             : provider == u"github"_s ? u"用于授权 GitHub 连接。"_s
                                                       : u"用于配置模型连接。"_s;
    return copy(display ? display->description : std::nullopt, 160).value_or(fallback);
}

QString SecureInputTicket::label() const {
    return copy(display ? display->label : std::nullopt, 32).value_or(u"凭证"_s);
}

QString SecureInputTicket::placeholder() const {
    return copy(display ? display->placeholder : std::nullopt, 80).value_or(u"输入凭证"_s);
}

QString SecureInputTicket::submitLabel() const {
    return copy(display ? display->submitLabel : std::nullopt, 16).value_or(u"保存"_s);
}

bool SecureInputTicket::isPassword() const {
    return provider == u"mcp"_s && credentialType == u"basic"_s;
}

QString SecureInputTicket::statusLabel(Status status) {
    static const QString labels[] = {u"等待输入"_s,
                                     u"正在保存…"_s,
                                     u"已保存，待验证"_s,
                                     u"已取消"_s,
                                     u"存在同名连接，原连接保留"_s,
                                     u"保存失败，请检查配置"_s};
    return labels[int(status)];
}

QString SecureInputTicket::statusLabel() const {
    // A conflict while updating an MCP connection gets its own wording, as the general label
    // speaks of another connection with the same name.
    if (status == Status::Conflict && isMCPUpdate())
        return u"连接已变化，请重新发起"_s;
    return statusLabel(status);
}

std::optional<qint64> SecureInputTicket::expiration() const {
    // An internet date and time always names its offset; fractional seconds are optional.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        u"\\d{4}-\\d{2}-\\d{2}[Tt]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?([Zz]|[+-]\\d{2}:\\d{2})"_s));
    // The form is tested first because Qt also reads a time without an offset, as local time,
    // which would shift the expiry from device to device.
    if (!form.match(expiresAt).hasMatch())
        return std::nullopt;
    // Upper case turns the "t" and "z" that the form allows into the letters Qt expects.
    // "1970-01-01T00:00:01Z" gives 1000.
    const QDateTime time = QDateTime::fromString(expiresAt.toUpper(), Qt::ISODateWithMs);
    return time.isValid() ? std::optional<qint64>(time.toMSecsSinceEpoch()) : std::nullopt;
}

bool SecureInputTicket::alive(qint64 now) const {
    const auto expiry = expiration();
    // The expiry moment itself is already too late. A true result guarantees that `publicKey` is
    // set, and canEnter and seal dereference it on that basis.
    return status == Status::Pending && expiry && *expiry > now && publicKey;
}

bool SecureInputTicket::canEnter(qint64 now) const {
    if (!alive(now))
        return false;
    // Parses the key only to learn whether it is usable, so that a person is not asked for a
    // credential that could not be sealed.
    try {
        SecureInputEnvelope::rsaKey(*publicKey);
        return true;
    } catch (const APIError&) {
        return false;
    }
}

bool SecureInputTicket::valid(const QString& credential) const {
    return SecureInputEnvelope::valid(credential, isPassword());
}

SecureInputEnvelope SecureInputTicket::seal(const QString& credential, qint64 now) const {
    // Tested again at sealing time, since the ticket may lapse while the person is typing.
    if (!alive(now))
        throw APIError::http(410, u"安全输入已失效"_s);
    return SecureInputEnvelope::seal(credential, id, *publicKey, isPassword());
}

std::optional<QString> SecureInputTicket::receipt() const {
    const QString prefix = u"安全输入 · "_s + name + u" · "_s;
    switch (status) {
    case Status::Saved:
        return prefix + u"已保存，请验证连接。"_s;
    case Status::Cancelled:
        return prefix + u"已取消。"_s;
    case Status::Conflict:
        return prefix + statusLabel() + u"。凭证未保存。"_s;
    // Pending, processing and failed tickets leave no receipt; only the three outcomes above do.
    default:
        return std::nullopt;
    }
}

std::optional<SecureInputMarker> SecureInputMarker::from(const QString& text) {
    // "\r\n" has to come first, or each such break would split twice and add an empty line, which
    // would upset the blank-line tests below.
    static const QRegularExpression breaks(u"\\r\\n|\\n|\\r"_s);
    static const QRegularExpression markerLine(
        QRegularExpression::anchoredPattern(u"\\[secure_input:[a-f0-9]{32}\\]"_s));
    const QString trimmed = text.trimmed();
    QStringList lines = trimmed.split(breaks);
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!markerLine.match(lines[i]).hasMatch())
            continue;
        // Two marker lines are ambiguous, so neither is used.
        if (at >= 0)
            return std::nullopt;
        at = i;
    }
    if (at < 0)
        return std::nullopt;
    // "[secure_input:" is 14 characters long, and the 32 hex digits follow it.
    const QString id = lines[at].mid(14, 32);
    if (at == 0) {
        lines.removeAt(0);
    } else {
        // Any fence line above the marker disqualifies it, even if the fence is closed again
        // before it.
        const bool fenced = std::any_of(lines.cbegin(), lines.cbegin() + at, [](const QString& l) {
            const QString start = l.trimmed();
            return start.startsWith(u"```"_s) || start.startsWith(u"~~~"_s);
        });
        // Further down the text the marker must be a paragraph of its own, with blank lines around
        // it unless it is the last line. Text that opens as a quote is refused as a whole.
        if (!isBlank(lines[at - 1]) || (at + 1 < lines.size() && !isBlank(lines[at + 1])) ||
            trimmed.startsWith(u'>') || fenced)
            return std::nullopt;
        // Removes the blank line above together with the marker. The blank line below stays and
        // keeps the paragraphs apart: A, blank, marker, blank, B becomes A, blank, B.
        lines.remove(at - 1, 2);
    }
    // The heading splits the rest: lines before it become the message, lines after it the details,
    // and the heading itself is dropped. Without a heading everything is the message.
    const auto heading = std::find_if(lines.cbegin(), lines.cend(), [](const QString& line) {
        return headingText(line) == u"安全输入请求"_s;
    });
    if (heading == lines.cend())
        return SecureInputMarker{id, joinedTrimmed(lines), std::nullopt};
    const QString details = joinedTrimmed(QStringList(heading + 1, lines.cend()));
    return SecureInputMarker{id, joinedTrimmed(QStringList(lines.cbegin(), heading)),
                             details.isEmpty() ? std::nullopt : std::optional<QString>(details)};
}

std::optional<SecureInputMarker>
SecureInputMarker::from(const ChatMessage& message, const QString& manager, const QString& user) {
    const JSONObject& content = message.content;
    const auto* relation = content::object(content, wire::key::relatesTo);
    const auto blocks = message.blocks();
    const auto formatted = content::string(content, u"formatted_body"_s);
    const auto body = content::string(content, u"body"_s);
    // A marker counts only in a finished, plain text message of the manager, and not when the
    // manager is the user. Threads, quoted replies, files, approvals, previews and progress
    // messages are excluded, so a marker that is merely repeated there opens no second request.
    // The test of `body` also covers the dereference in the last line.
    if (message.sender != manager || message.sender == user || message.streaming() ||
        message.stopped || message.execution() || attachmentName(message) ||
        content::string(content, u"msgtype"_s) != wire::msgtype::text ||
        (relation && content::string(*relation, u"rel_type"_s) == wire::rel::thread) ||
        content::isTrue(content, wire::key::answerPreview) ||
        content.contains(wire::key::approval) ||
        content::isTrue(content, wire::key::progressOnly) ||
        !std::all_of(blocks.cbegin(), blocks.cend(),
                     [](const JSONObject& block) { return isPlainTextBlock(block); }) ||
        !body || (formatted && formatted->trimmed().startsWith(u"<mx-reply>"_s)) ||
        !hasPlainRunContent(content))
        return std::nullopt;
    return from(*body);
}
