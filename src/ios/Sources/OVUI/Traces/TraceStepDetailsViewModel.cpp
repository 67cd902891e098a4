/*
 * Turns the selected step into the texts of the details sheet, computed from the stored step on
 * each read. Token texts hang on tokens() having a value, and content and its note exclude each
 * other because both ask missingContent().
 */
#include "Traces/TraceStepDetailsViewModel.h"

#include "Runs/RunVocabulary.h"

using namespace Qt::StringLiterals;

namespace {

QString count(const std::optional<double>& value) {
    // The cast keeps large counts in plain digits: 1234567.0 as a double would print as
    // 1.23457e+06.
    return value ? QString::number(qint64(*value)) : u"未上报"_s;
}

} // namespace

void TraceStepDetailsViewModel::setStep(const TaskTraceReport::Step& step) {
    if (m_step == step)
        return;
    m_step = step;
    emit changed();
}

QString TraceStepDetailsViewModel::facts() const {
    QStringList parts;
    // The first match wins: a tool's model or type is not shown, and a type appears only when the
    // model is not a string.
    if (m_step.isTool())
        parts.append(u"工具执行"_s);
    else if (const auto model = m_step.fields.value(u"model"_s).string())
        parts.append(*model);
    else if (const auto type = m_step.fields.value(u"type"_s).string())
        parts.append(*type);
    parts.append(m_step.status());
    if (const std::optional<qint64> ms = m_step.milliseconds())
        parts.append(elapsed(ms));
    return parts.join(u" · "_s);
}

QString TraceStepDetailsViewModel::tokensLine(const TaskTraceReport::Step& step) {
    const std::optional<qint64> tokens = step.tokens();
    if (!tokens)
        return {};
    return QString::number(*tokens) + u" Token"_s +
           (step.partiallyReported() ? u"（部分上报）"_s : QString());
}

QString TraceStepDetailsViewModel::tokens() const {
    const QString line = tokensLine(m_step);
    return line.isEmpty() ? line : u"模型用量 · "_s + line;
}

QString TraceStepDetailsViewModel::counts() const {
    // With a total but no split, both sides read 未上报; without any total the whole line is empty.
    if (!m_step.tokens())
        return {};
    return u"输入 "_s + count(m_step.usage(u"input"_s)) + u" · 输出 "_s +
           count(m_step.usage(u"output"_s));
}

QString TraceStepDetailsViewModel::note(const QString& member) const {
    return m_step.missingContent(member).value_or(QString());
}

QString TraceStepDetailsViewModel::content(const QString& member) const {
    // Text is withheld whenever note() has something to say, so the two never show together.
    if (m_step.missingContent(member))
        return {};
    return run::toolText(m_step.fields.value(member));
}

bool TraceStepDetailsViewModel::preview(const QString& member) const {
    return !m_step.missingContent(member) && run::isToolPreview(m_step.fields.value(member));
}
