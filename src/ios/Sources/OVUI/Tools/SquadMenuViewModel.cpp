/*
 * Drives a menu of squad templates and the form that sends one to the Manager as a deployment
 * prompt. A change of store or chat reaches update(), which derives a context and, when its key
 * differs, cancels the old catalogue load and starts another. open() selects a template and
 * prepares the draft, edit() and choose() change it, and submit() hands it to send(). The draft's
 * request id ties these together: it survives a failed send, so a retry repeats the request, and
 * any edit replaces it. Both coroutines recheck that this object still exists after each wait.
 */
#include "Tools/SquadMenuViewModel.h"

#include "Errors/Attempt.h"
#include "Network/SquadCatalogFetch.h"
#include "Store/AppStore.h"
#include "Tools/HTTPStatus.h"

using namespace Qt::StringLiterals;

namespace {

// The version is part of the key, so a template reloaded with the same id but a newer version gets
// a new draft: "dev|1" and "dev|2" differ.
QString templateKey(const SquadTemplate& squad) {
    return squad.id + u'|' + squad.version;
}

} // namespace

SquadMenuViewModel::SquadMenuViewModel(QObject* parent) : QObject(parent) {}

SquadMenuViewModel::~SquadMenuViewModel() {
    m_catalogue.request_stop();
    if (m_submission)
        m_submission->request_stop();
}

// Writes `uncertain` only to set it to true, so the caller must initialise it to false. A failure
// without an HTTP status also counts as unconfirmed, because an empty optional equals neither 401
// nor 403.
QString SquadMenuViewModel::failureText(const std::exception_ptr& failure, bool* uncertain) {
    const std::optional<int> status = httpStatus(failure);
    if (status == 401 || status == 403)
        return u"默认 Manager 未就绪、会话已失效或当前账号无权发送。"_s;
    *uncertain = true;
    return u"发送结果未确认。请先查看私聊，再用同一请求重试。"_s;
}

void SquadMenuViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store,
                         {&AppStore::sessionChanged, &AppStore::profileChanged,
                          &AppStore::matrixChanged, &AppStore::managersChanged,
                          &AppStore::readOnlyChanged},
                         this, &SquadMenuViewModel::update);
    emit inputsChanged();
    update();
}

void SquadMenuViewModel::setChat(ChatViewModel* chat) {
    if (m_chat == chat)
        return;
    m_chat = chat;
    m_chatSignals.watch(chat, {&ChatViewModel::screenChanged}, this, &SquadMenuViewModel::update);
    emit inputsChanged();
    update();
}

// Runs on every watched signal, most of which leave the chat as it was. The context is replaced
// each time, but the templates and the sent notice are reset only when the key changes. A thread
// or an active search gives no context, hence an empty key and no menu.
void SquadMenuViewModel::update() {
    std::optional<ManagerChatContext> context;
    if (m_chat && !m_chat->thread() && !m_chat->searching())
        context = ManagerChatContext::make(m_store, m_chat->roomID());
    const QString key = context ? context->key() : QString();
    m_context = std::move(context);
    if (key == m_key)
        return;
    m_key = key;
    m_catalogue.request_stop();
    // A stopped source cannot be rearmed, so the next load needs a new one; with the old one its
    // result would be discarded at once.
    m_catalogue = std::stop_source();
    m_templates.clear();
    markSent(false);
    emit changed();
    if (m_context)
        m_running.start(load(m_catalogue.get_token()));
}

QCoro::Task<> SquadMenuViewModel::load(std::stop_token stop) {
    QPointer<SquadMenuViewModel> self(this);
    // Copied before the wait, because update() can replace or clear m_context while the catalogue
    // is loading.
    const std::function<bool()> active = m_context->active;
    QList<SquadTemplate> loaded = co_await loadSquadCatalog(stop);
    // The order matters: `self` is tested first, and the token and `active` live in the coroutine
    // frame, so none of the tests touches a destroyed object. The token also catches a chat that
    // was left and entered again.
    if (!self || stop.stop_requested() || !active())
        co_return;
    setTemplates(std::move(loaded));
}

void SquadMenuViewModel::setTemplates(QList<SquadTemplate> templates) {
    m_templates = std::move(templates);
    emit changed();
}

QStringList SquadMenuViewModel::titles() const {
    QStringList list;
    for (const SquadTemplate& squad : m_templates)
        list.append(squad.title);
    return list;
}

// The range check covers a selection that outlives its list, as after update() clears the
// templates. The pointer leads into m_templates and is invalid once that list is replaced.
const SquadTemplate* SquadMenuViewModel::selected() const {
    return m_selection && *m_selection < m_templates.size() ? &m_templates.at(*m_selection)
                                                            : nullptr;
}

// The chat screen shows its notice while a deployment request is on its way to the Manager.
void SquadMenuViewModel::markSent(bool sent) {
    m_sent = sent;
    if (m_chat)
        m_chat->setSquadSent(sent);
}

void SquadMenuViewModel::open(int index) {
    if (index < 0 || index >= m_templates.size())
        return;
    const SquadTemplate& squad = m_templates.at(index);
    // Reopening the same template keeps what was typed, along with its error and request id.
    // Another template starts over with its own name filled in and a new id.
    if (m_draftTemplate != templateKey(squad)) {
        m_draft = SquadDeploymentDraft{squad.name, {}, {}, QUuid::createUuid(), {}, false};
        m_draftTemplate = templateKey(squad);
    }
    markSent(false);
    m_selection = index;
    emit changed();
}

void SquadMenuViewModel::closeForm() {
    // The form stays open while a send is running, so that its outcome has somewhere to appear.
    if (m_submission)
        return;
    m_selection.reset();
    emit changed();
}

void SquadMenuViewModel::edit(const QString& field, const QString& text) {
    QString& target = field == u"name"_s         ? m_draft.name
                      : field == u"repository"_s ? m_draft.repository
                                                 : m_draft.model;
    if (target == text || m_submission)
        return;
    target = text;
    // Changed text makes a different request, so it must not go out under the id of an earlier
    // send. The doubt about that send is dropped with it, and the button returns to its normal
    // label.
    m_draft.request = QUuid::createUuid();
    m_draft.error.reset();
    m_draft.uncertain = false;
    emit changed();
}

void SquadMenuViewModel::choose(const QString& field, int index) {
    // fields() returns a separate list, so the changed() emitted by edit() cannot disturb this
    // loop. Entry 0 is stored as an empty text: with options default, "a", "b", index 2 stores "b"
    // and index 0 stores "".
    for (const SquadFormField& entry : fields())
        if (entry.id == field && index >= 0 && index < entry.options.size())
            edit(field, index == 0 ? QString() : entry.options.at(index));
}

void SquadMenuViewModel::submit() {
    const SquadTemplate* squad = selected();
    if (m_submission || !squad || !m_context || !m_context->active())
        return;
    QString prompt;
    try {
        prompt = squad->deploymentPrompt(m_draft.name, m_draft.repository, m_draft.model,
                                         m_draft.request);
    } catch (...) {
        m_draft.error = u"请检查小队标识、仓库格式和模型。"_s;
        emit changed();
        return;
    }
    m_draft.error.reset();
    // Set before the coroutine starts, so a second tap, an edit or a close is turned away from
    // here on. `uncertain` is left alone, as a retry does not settle the earlier send.
    m_submission = std::stop_source();
    emit changed();
    m_running.start(send(std::move(prompt), m_draft.request, m_submission->get_token()));
}

QCoro::Task<> SquadMenuViewModel::send(QString prompt, QUuid request, std::stop_token stop) {
    QPointer<SquadMenuViewModel> self(this);
    // A copy, since update() can replace m_context during the wait; the outcome is then judged
    // against the chat the prompt was sent to.
    const ManagerChatContext context = *m_context;
    Failure failure = co_await attempt(context.api->deploySquad(
        context.session, context.room, context.manager, prompt, request, stop));
    if (!self)
        co_return;
    m_submission.reset();
    if (stop.stop_requested()) {
        emit changed();
        co_return;
    }
    if (!failure) {
        if (context.active()) {
            markSent(true);
            // Forgetting the key makes the next open() build a new draft with a new request id,
            // even for the same template.
            m_draftTemplate.reset();
            m_selection.reset();
        }
    } else {
        bool uncertain = false;
        m_draft.error = failureText(failure, &uncertain);
        // Doubt is kept once raised: after a timeout, a retry refused with 403 does not show that
        // the first send failed. Only an edit or a new draft clears it.
        m_draft.uncertain = m_draft.uncertain || uncertain;
    }
    emit changed();
}

QString SquadMenuViewModel::version() const {
    return selected() ? u"清单版本 "_s + selected()->version : QString();
}

QList<SquadFormField> SquadMenuViewModel::fields() const {
    QList<SquadFormField> list;
    if (!selected())
        return list;
    for (const SquadTemplate::Field& field : selected()->fields) {
        const QString text = field.id == u"name"_s         ? m_draft.name
                             : field.id == u"repository"_s ? m_draft.repository
                                                           : m_draft.model;
        const QString prompt = field.id == u"repository"_s ? u"owner/repo"_s
                               : field.id == u"model"_s    ? u"当前集群默认模型"_s
                                                           : u"输入小队标识"_s;
        QStringList options;
        if (field.id == u"model"_s && !field.options.isEmpty())
            options = QStringList{u"当前集群默认模型"_s} + field.options;
        const int choice =
            options.isEmpty() ? 0 : int(std::max<qsizetype>(options.indexOf(text), 0));
        list.append({.id = field.id,
                     .label = field.label,
                     .text = text,
                     .prompt = prompt,
                     .options = options,
                     .choice = choice});
    }
    return list;
}

QList<SquadRole> SquadMenuViewModel::roles() const {
    QList<SquadRole> list;
    if (!selected())
        return list;
    for (const SquadTemplate::Agent& agent : selected()->agents)
        list.append({.title = agent.title,
                     .line = m_draft.name + u"-"_s + agent.id + u" · "_s + agent.skill});
    return list;
}

QString SquadMenuViewModel::notice() const {
    return selected() && selected()->development()
               ? u"为本队四个 Worker 启用工具自动审批。需要 GitHub 授权时，Manager 会在私聊发来安全输入卡片。"_s
               : u"沿用部署的默认工具审批策略。"_s;
}

QString SquadMenuViewModel::submitLabel() const {
    if (m_draft.uncertain)
        return u"以同一请求重试"_s;
    return selected() ? selected()->submitLabel : QString();
}
