/*
 * Drives the card that asks for a credential in a chat message. update() works out the chat
 * context and the message's marker, and reload() keeps one load() loop polling the ticket while
 * the card is active. mutate() seals the credential or cancels, and attempt() sends that and
 * settles the result. m_generation ties an answer to the state it was asked in, m_operation allows
 * one action at a time, and the typed credential is wiped whenever the ticket stops accepting
 * input. Coroutines check that the object still exists after each await before they use its
 * members.
 */
#include "Tools/SecureInputCardViewModel.h"

#include "Chat/ChatViewModel.h"
#include "Errors/Attempt.h"
#include "Store/AppStore.h"
#include "Tools/HTTPStatus.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// An open ticket can still change: load() keeps polling it and expire() may end it.
bool open(const SecureInputTicket& ticket) {
    return ticket.status == SecureInputTicket::Status::Pending ||
           ticket.status == SecureInputTicket::Status::Processing;
}

} // namespace

SecureInputCardViewModel::SecureInputCardViewModel(QObject* parent) : QObject(parent) {}

SecureInputCardViewModel::~SecureInputCardViewModel() {
    m_loading.request_stop();
    m_expiry.request_stop();
    // Besides polling and the expiry wait, a submit or cancel may still be running.
    if (m_operation)
        m_operation->request_stop();
    wipe();
}

QString SecureInputCardViewModel::failureText(const std::exception_ptr& failure, bool* expired) {
    const std::optional<int> status = httpStatus(failure);
    if (status == 400)
        return u"凭证校验失败，请检查输入。"_s;
    if (status == 401 || status == 403)
        return u"当前账号无权处理此请求。"_s;
    if (status == 410) {
        // The flag is only ever set here, never cleared; update() resets it when the context
        // changes.
        if (expired)
            *expired = true;
        return u"请求已过期，请让 Manager 重新发起。"_s;
    }
    return u"暂时无法确认请求状态。"_s;
}

void SecureInputCardViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store,
                         {&AppStore::sessionChanged, &AppStore::profileChanged,
                          &AppStore::matrixChanged, &AppStore::managersChanged,
                          &AppStore::readOnlyChanged, &AppStore::sceneActiveChanged},
                         this, &SecureInputCardViewModel::update);
    emit inputsChanged();
    update();
}

void SecureInputCardViewModel::setChat(ChatViewModel* chat) {
    if (m_chat == chat)
        return;
    m_chat = chat;
    emit inputsChanged();
    update();
}

void SecureInputCardViewModel::setMessageID(const QString& id) {
    if (m_messageID == id)
        return;
    m_messageID = id;
    emit inputsChanged();
    update();
}

qint64 SecureInputCardViewModel::now() const {
    return m_store ? m_store->clock().now() : 0;
}

void SecureInputCardViewModel::update() {
    std::optional<ManagerChatContext> context;
    if (m_chat)
        context = m_chat->secureInputContext();
    std::optional<SecureInputMarker> marker;
    if (context) {
        const ChatRoom& room = m_store->matrix().rooms.value(context->room, ChatRoom(QString()));
        marker = context->markers(room.timeline()).value(m_messageID);
    }
    const QString chatKey = context ? context->key() : QString();
    // A different context key means the ticket, error and typed text belong to another
    // conversation. The running action is stopped, and the new generation makes a refresh() still
    // in flight discard its answer.
    if (!m_context || m_context->key() != chatKey) {
        if (m_operation)
            m_operation->request_stop();
        m_operation.reset();
        wipe();
        m_ticket.reset();
        m_error.reset();
        m_expired = false;
        m_showsDetails = false;
        m_generation = QUuid::createUuid();
    }
    m_context = std::move(context);
    m_marker = std::move(marker);
    // The typed credential does not outlast the scene going inactive; the ticket stays.
    if (m_store && !m_store->sceneActive())
        wipe();
    // Comes after the context and marker are stored, since reload() builds its key from both.
    reload();
    emit changed();
}

void SecureInputCardViewModel::reload() {
    const bool running = shown() && m_store && m_store->sceneActive();
    // Context, marker and retry id together name one polling loop. An unchanged key leaves the
    // loop running, so frequent store signals do not restart it, and an empty key stops it.
    const QString key = running ? m_context->key() + m_marker->id + m_retry.toString() : QString();
    if (key == m_loadKey)
        return;
    m_loadKey = key;
    m_loading.request_stop();
    m_loading = std::stop_source();
    if (running)
        m_running.start(load(m_loading.get_token()));
}

void SecureInputCardViewModel::wipe() {
    if (m_credential.isEmpty())
        return;
    // Has to precede clear(), after which there are no characters left to overwrite.
    m_credential.fill(QChar(u'\0'));
    m_credential.clear();
    emit credentialChanged();
}

void SecureInputCardViewModel::setCredential(const QString& credential) {
    if (m_credential == credential)
        return;
    m_credential = credential;
    emit credentialChanged();
}

QCoro::Task<> SecureInputCardViewModel::load(std::stop_token stop) {
    QPointer<SecureInputCardViewModel> self(this);
    // This refusal is final for the controller: no request is made, and queryVisible() offers no
    // retry.
    if (!m_context->session.controller().acceptsSecureInput()) {
        m_error = u"安全输入需要 HTTPS Controller。"_s;
        emit changed();
        co_return;
    }
    const std::function<bool()> active = m_context->active;
    for (;;) {
        // Polling pauses while a submit or cancel runs, as that brings its own ticket.
        if (!m_operation)
            co_await refresh(true, stop);
        if (!self || stop.stop_requested())
            co_return;
        // Ends on a settled ticket, or on a failure that left none. After such a failure, query()
        // starts a new loop.
        if ((m_ticket && !open(*m_ticket)) || (!m_ticket && m_error))
            co_return;
        if (!co_await m_store->clock().sleep(5s, stop) || !self || stop.stop_requested() ||
            !active())
            co_return;
    }
}

QCoro::Task<> SecureInputCardViewModel::refresh(bool clearError, std::stop_token stop) {
    QPointer<SecureInputCardViewModel> self(this);
    // Generation, context and id are copied, because update() may replace the members while the
    // request waits.
    const QUuid generation = m_generation;
    const ManagerChatContext context = *m_context;
    const QString id = m_marker->id;
    std::optional<SecureInputTicket> ticket;
    Failure failure =
        co_await ::attempt(context.api->secureInput(context.session, id, stop), ticket);
    // A changed generation means the context switched or an action began after this request, so
    // its answer may be out of date.
    if (!self || stop.stop_requested() || !context.active() || generation != m_generation)
        co_return;
    if (ticket) {
        m_ticket = std::move(ticket);
        if (!m_ticket->canEnter(now()))
            wipe();
        // Polling clears an earlier error once the ticket is read again, but the expiry message
        // stays.
        if (clearError && !m_expired)
            m_error.reset();
    } else {
        // Without a confirmed ticket the form closes, and the credential typed for it goes as
        // well.
        m_ticket.reset();
        wipe();
        m_error = failureText(failure, &m_expired);
    }
    armExpiry();
    emit changed();
}

void SecureInputCardViewModel::armExpiry() {
    const std::optional<QString> key =
        m_ticket ? std::optional<QString>(m_ticket->expiresAt) : std::nullopt;
    // The same expiry time keeps the wait that is already running, so a poll every five seconds
    // does not restart it.
    if (key == m_expiryKey)
        return;
    m_expiryKey = key;
    m_expiry.request_stop();
    m_expiry = std::stop_source();
    if (const std::optional<qint64> at = m_ticket ? m_ticket->expiration() : std::nullopt)
        m_running.start(expire(*at, m_expiry.get_token()));
}

QCoro::Task<> SecureInputCardViewModel::expire(qint64 at, std::stop_token stop) {
    QPointer<SecureInputCardViewModel> self(this);
    // An expiry at 90000 seen at 60000 waits 30 seconds; one already past gives 0 instead of a
    // negative wait.
    const auto wait = std::chrono::milliseconds(std::max<qint64>(at - now(), 0));
    if (!co_await m_store->clock().sleep(wait, stop) || !self || stop.stop_requested())
        co_return;
    // A ticket settled in the meantime keeps its result and is not reported as expired.
    if (!m_ticket || !open(*m_ticket))
        co_return;
    wipe();
    // Set together with the message: it hides the query button and stops refresh() from clearing
    // the error.
    m_expired = true;
    m_error = u"请求已过期，请让 Manager 重新发起。"_s;
    emit changed();
}

void SecureInputCardViewModel::query() {
    if (!queryVisible())
        return;
    // A new id changes the key in reload(), which otherwise would see nothing new and start no
    // loop.
    m_retry = QUuid::createUuid();
    reload();
}

void SecureInputCardViewModel::mutate(bool cancel) {
    if (m_operation || !m_context || !m_context->active() || !m_ticket ||
        !m_ticket->canEnter(now()))
        return;
    std::optional<SecureInputEnvelope> envelope;
    if (!cancel) {
        try {
            // Sealing comes first because it needs the credential that is wiped below. If it
            // throws, nothing is sent and the user has to type again.
            envelope = m_ticket->seal(m_credential, now());
        } catch (...) {
            m_error = u"凭证校验失败，请重新输入。"_s;
            wipe();
            emit changed();
            return;
        }
    }
    wipe();
    // Makes a poll that is still waiting discard its answer, which could show the ticket as it was
    // before this action.
    m_generation = QUuid::createUuid();
    m_error.reset();
    m_operation = std::stop_source();
    emit changed();
    m_running.start(attempt(std::move(envelope), m_operation->get_token()));
}

QCoro::Task<> SecureInputCardViewModel::attempt(std::optional<SecureInputEnvelope> envelope,
                                                std::stop_token stop) {
    QPointer<SecureInputCardViewModel> self(this);
    const ManagerChatContext context = *m_context;
    const QString id = m_marker->id;
    std::optional<SecureInputTicket> result;
    // One await of a task chosen before it: with an await in each branch GCC 12 runs both calls.
    QCoro::Task<SecureInputTicket> call =
        envelope ? context.api->submitSecureInput(context.session, id, *envelope, stop)
                 : context.api->cancelSecureInput(context.session, id, stop);
    const Failure failure = co_await ::attempt(std::move(call), result);
    // The envelope has to live until the call has finished, as the call was given its contents;
    // afterwards it is dropped.
    envelope.reset();
    if (!self)
        co_return;
    if (stop.stop_requested() || !context.active()) {
        m_operation.reset();
        emit changed();
        co_return;
    }
    if (result) {
        m_ticket = std::move(result);
        if (!m_ticket->canEnter(now()))
            wipe();
        // The receipt goes to the chat as a message. If sending it fails, the ticket's new state
        // stands and only the error text tells of it.
        if (const std::optional<QString> receipt = m_ticket->receipt()) {
            const Failure failure = co_await ::attempt(
                context.api->send(context.session, context.room, *receipt, receiptTransaction(id),
                                  context.manager, {}, stop));
            if (!self)
                co_return;
            if (failure && !stop.stop_requested() && context.active())
                m_error = u"状态已更新，私聊回执未确认。"_s;
        }
        // Released only after the receipt, so neither polling nor a second action gets in between.
        m_operation.reset();
        armExpiry();
        emit changed();
        co_return;
    }
    const std::optional<int> status = httpStatus(failure);
    // These statuses are clear refusals. A 400 keeps the ticket so that another credential can be
    // typed; the other three drop it.
    if (status == 400 || status == 401 || status == 403 || status == 410) {
        m_error = failureText(failure, &m_expired);
        if (status != 400)
            m_ticket.reset();
        m_operation.reset();
        emit changed();
        co_return;
    }
    // After any other failure the action may or may not have taken effect, so the ticket is read
    // again instead of the action being repeated.
    co_await refresh(false, stop);
    if (!self)
        co_return;
    // A ticket still pending does not settle the question, and the user is asked to check before
    // acting again.
    if (!m_error && m_ticket && m_ticket->status == SecureInputTicket::Status::Pending)
        m_error = u"已查询状态，结果仍未确认。请核对后再操作。"_s;
    m_operation.reset();
    emit changed();
}

QString SecureInputCardViewModel::title() const {
    return m_ticket ? m_ticket->title() : u"安全输入"_s;
}

bool SecureInputCardViewModel::detailsSwitch() const {
    return (m_ticket && !m_ticket->isMCPUpdate()) || (m_marker && m_marker->requestDetails);
}

void SecureInputCardViewModel::setShowsDetails(bool shows) {
    if (m_showsDetails == shows)
        return;
    m_showsDetails = shows;
    emit changed();
}

QStringList SecureInputCardViewModel::details() const {
    QStringList lines;
    if (m_ticket) {
        const QString model = m_ticket->model.value_or(QString());
        // A target that already ends in " · " and the model name would show it twice, so the extra
        // line is left out.
        if (!model.isEmpty() && !m_ticket->target.endsWith(u" · "_s + model))
            lines.append(u"模型 "_s + model);
        if (!m_ticket->isMCPUpdate())
            lines.append(m_ticket->endpoint);
    }
    if (m_marker && m_marker->requestDetails)
        lines.append(*m_marker->requestDetails);
    return lines;
}

QString SecureInputCardViewModel::endpointLine() const {
    // An MCP update shows its endpoint here; for other tickets it is one of the details() lines.
    return m_ticket && m_ticket->isMCPUpdate() ? m_ticket->endpoint : QString();
}

bool SecureInputCardViewModel::form() const {
    // The answer depends on the clock, so it can turn false without a new ticket; expire() emits
    // changed() to have it read again.
    return m_ticket && m_ticket->canEnter(now());
}

QString SecureInputCardViewModel::validation() const {
    // An empty field shows no complaint, though submitEnabled() still tests it.
    if (!m_ticket || m_credential.isEmpty() || m_ticket->valid(m_credential))
        return {};
    return m_ticket->isPassword() ? u"请输入有效密码。"_s
                                  : u"请输入 1–4096 个无空格的可打印 ASCII 字符。"_s;
}

bool SecureInputCardViewModel::submitEnabled() const {
    return !m_operation && m_ticket && m_ticket->valid(m_credential);
}

QString SecureInputCardViewModel::statusText() const {
    // The status label gives way to the entry form and to an error.
    return m_ticket && !form() && !m_error ? m_ticket->statusLabel() : QString();
}

bool SecureInputCardViewModel::saved() const {
    return m_ticket && m_ticket->status == SecureInputTicket::Status::Saved;
}

bool SecureInputCardViewModel::queryVisible() const {
    return m_error && m_context && m_context->session.controller().acceptsSecureInput() &&
           !m_operation && !m_expired;
}

bool SecureInputCardViewModel::progress() const {
    // Busy means the first ticket has not arrived or an action is running; an error ends the
    // display in both cases.
    return !m_error && (!m_ticket || m_operation);
}
