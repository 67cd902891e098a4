#include "Messages/QuestionActionsViewModel.h"

#include "Messages/DecisionTexts.h"
#include "Runs/RunWaits.h"
#include "Store/AppStore.h"
#include "Store/Draft.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QuestionActionsViewModel::QuestionActionsViewModel(QObject* parent)
    : DecisionCardViewModel({&AppStore::matrixChanged, &AppStore::sessionChanged,
                             &AppStore::sendingRoomsChanged, &AppStore::sendingDecisionsChanged,
                             &AppStore::submittedApprovalsChanged, &AppStore::managersChanged,
                             &AppStore::workersChanged, &AppStore::teamsChanged,
                             &AppStore::profileChanged},
                            parent) {}

void QuestionActionsViewModel::setEventID(const QString& event) {
    if (m_eventID == event)
        return;
    m_eventID = event;
    emit inputsChanged();
    update();
}

void QuestionActionsViewModel::setSegment(int segment) {
    if (m_segment == segment)
        return;
    m_segment = segment;
    emit inputsChanged();
    update();
}

namespace {

QList<AskedQuestion> questionRows(const QuestionRequest& request) {
    QList<AskedQuestion> rows;
    for (const HumanQuestion& question : request.questions) {
        QList<QuestionOption> options;
        for (const HumanQuestion::Option& option : question.options)
            options.append(
                {.id = option.id,
                 .label = option.recommended ? option.label + u" · 推荐"_s : option.label,
                 .detail = option.detail.value_or(QString())});
        const QString hint = question.options.isEmpty() ? QString()
                             : question.multiSelect     ? u"可多选，也可填写回答"_s
                                                        : u"单选，也可填写回答"_s;
        rows.append({.id = question.id, .text = question.text, .hint = hint, .options = options});
    }
    return rows;
}

} // namespace

void QuestionActionsViewModel::update() {
    std::optional<QuestionRequest> request;
    if (const std::optional<ChatMessage> message = runMessage(m_store, m_roomID, m_eventID)) {
        const QList<QuestionRequest> requests =
            QuestionRequest::parse(*message, m_roomID, m_store->agentIDs());
        const auto found = std::find_if(requests.cbegin(), requests.cend(),
                                        [&](const auto& r) { return r.blockIndex == m_segment; });
        if (found != requests.cend())
            request = *found;
    }
    m_request = std::move(request);
    m_status = m_request ? m_store->status(*m_request) : DecisionStatus::Pending;
    QList<AskedQuestion> rows = m_request ? questionRows(*m_request) : QList<AskedQuestion>();
    const bool questionsDiffer = rows != m_questions;
    m_questions = std::move(rows);

    // Drawn again when the request can no longer be answered.
    redrawAfter(m_request ? std::optional(m_request->responseDeadline) : std::nullopt);
    if (questionsDiffer)
        emit questionsChanged();
    emit changed();
}

CardStates::QuestionState* QuestionActionsViewModel::state() const {
    if (!m_request)
        return nullptr;
    QHash<QString, QSet<QString>> initial;
    for (auto it = m_request->initialChoices.cbegin(); it != m_request->initialChoices.cend(); ++it)
        initial.insert(it.key(), it.value());
    return &cardStates().question(m_request->sourceVersion + u'|' + m_request->id(), initial);
}

bool QuestionActionsViewModel::busy() const {
    return m_request && m_store && m_store->sendingDecisions().contains(m_request->id());
}

QString QuestionActionsViewModel::requestedOfText() const {
    return m_request && m_request->requestedOf ? u"指定答复人 · "_s + *m_request->requestedOf
                                               : QString();
}

bool QuestionActionsViewModel::canAnswer() const {
    return m_request && m_status == DecisionStatus::Pending && m_store->canAnswer(*m_request);
}

QVariantMap QuestionActionsViewModel::selection() const {
    QVariantMap map;
    if (const CardStates::QuestionState* shown = state())
        for (auto it = shown->selected.cbegin(); it != shown->selected.cend(); ++it) {
            QStringList ids(it.value().cbegin(), it.value().cend());
            ids.sort();
            map.insert(it.key(), ids);
        }
    return map;
}

QVariantMap QuestionActionsViewModel::customTexts() const {
    QVariantMap map;
    if (const CardStates::QuestionState* shown = state())
        for (auto it = shown->custom.cbegin(); it != shown->custom.cend(); ++it)
            map.insert(it.key(), it.value());
    return map;
}

QString QuestionActionsViewModel::statusText() const {
    return decisionStatusText(m_status);
}

QString QuestionActionsViewModel::submitTitle() const {
    return busy() ? u"提交中…"_s : u"提交回答"_s;
}

std::optional<QuestionRequest::Response> QuestionActionsViewModel::response() const {
    const CardStates::QuestionState* shown = state();
    if (!shown)
        return std::nullopt;
    const QString actor = m_store->session() ? m_store->session()->userID() : QString();
    return m_request->response(shown->selected, shown->custom, actor, m_store->clock().now());
}

bool QuestionActionsViewModel::submitEnabled() const {
    return canAnswer() && !busy() && !m_store->sending(m_request->roomID) && response().has_value();
}

QString QuestionActionsViewModel::dialogMessage() const {
    if (!m_request)
        return {};
    const auto answer = response();
    return m_request->sender + u'\n' + (answer ? answer->body : QString());
}

QString QuestionActionsViewModel::transaction() const {
    const CardStates::QuestionState* shown = state();
    return shown ? shown->transaction : QString();
}

void QuestionActionsViewModel::answerChanged() {
    state()->transaction = newTransactionID();
    emit changed();
}

void QuestionActionsViewModel::toggle(const QString& question, const QString& option) {
    if (!canAnswer() || busy())
        return;
    const auto asked = std::find_if(m_request->questions.cbegin(), m_request->questions.cend(),
                                    [&](const HumanQuestion& q) { return q.id == question; });
    if (asked == m_request->questions.cend())
        return;
    QSet<QString>& chosen = state()->selected[question];
    if (chosen.contains(option))
        chosen.remove(option);
    else if (asked->multiSelect)
        chosen.insert(option);
    else
        chosen = {option};
    answerChanged();
}

void QuestionActionsViewModel::setCustom(const QString& question, const QString& text) {
    if (!canAnswer() || busy())
        return;
    CardStates::QuestionState* shown = state();
    if (shown->custom.value(question) == text)
        return;
    shown->custom.insert(question, text);
    answerChanged();
}

bool QuestionActionsViewModel::confirming() const {
    const CardStates::QuestionState* shown = state();
    return shown && shown->confirming;
}

void QuestionActionsViewModel::setConfirming(bool confirming) {
    if (CardStates::QuestionState* shown = state())
        shown->confirming = confirming;
}

void QuestionActionsViewModel::submit() {
    if (!submitEnabled())
        return;
    setConfirming(true);
    emit changed();
}

void QuestionActionsViewModel::confirm() {
    if (!confirming())
        return;
    setConfirming(false);
    emit changed();
    const CardStates::QuestionState* shown = state();
    // Bound to no view: leaving the screen does not stop the answer.
    m_running.start(
        m_store->answer(*m_request, shown->selected, shown->custom, shown->transaction));
}

void QuestionActionsViewModel::dismiss() {
    if (!confirming())
        return;
    setConfirming(false);
    emit changed();
}
