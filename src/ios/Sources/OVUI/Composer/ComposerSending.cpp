/*
 * Sends the composer's draft and applies finished dictation to it. The send coroutine checks the
 * draft, uploads its attachment, adds file references, mentions and reply relations, then either
 * appends the message to the room's queue or hands it to the store for delivery. Its result goes
 * to finishSend, which clears the draft, restores an earlier one or marks it failed. Session,
 * draft key and transaction identify one attempt; they are compared again after waiting, because
 * the person may have switched account, room or draft meanwhile. Dictated text enters through
 * applyDictation, which can start the same send.
 */
#include "Composer/ComposerViewModel.h"

#include "Chat/ChatViewModel.h"
#include "Composer/Attachments.h"
#include "Conversation/Execution.h"
#include "Errors/Attempt.h"
#include "Messages/Mentions.h"
#include "Room/ChatRoom.h"
#include "Store/LoginIssue.h"
#include "Wire/WireNames.h"
#include "JSON/APIError.h"

namespace {

const QString kQueueChanged = QStringLiteral("执行状态已变化，请重新确认排队。");

} // namespace

// An attempt still holds while the same session is signed in and the draft under the key keeps the
// transaction it was sent with. A removed or replaced draft ends the attempt, so a late result
// cannot touch newer content.
bool ComposerViewModel::attemptHolds(const QUuid& session, const QString& key,
                                     const QString& transaction) const {
    AppStore* current = store();
    if (!current || !current->session() || current->session()->id() != session)
        return false;
    const auto found = current->drafts().constFind(key);
    return found != current->drafts().constEnd() && found->transaction == transaction;
}

bool ComposerViewModel::screenHolds(const QString& key) const {
    return m_chat && m_chat->visible() && m_chat->key() == key;
}

QCoro::Task<> ComposerViewModel::send(SendRoute route, std::optional<Execution> queue) {
    // Both objects can be destroyed while the coroutine waits, so they are held weakly and tested
    // again after the upload.
    QPointer<ComposerViewModel> self = this;
    QPointer<AppStore> current = store();
    if (!current || !current->session() || !m_chat)
        co_return;
    const QUuid session = current->session()->id();
    const Draft copy = draft();
    const QString roomID = this->roomID();
    // The start can come later than the tap that chose the route, as with the queued call in
    // applyDictation, so the route is compared again along with the other conditions.
    if (copy.busy() || !dictationReady() || current->sending(roomID) || changedTarget() ||
        this->route() != route)
        co_return;
    const QString key = m_chat->key();
    QString text = copy.text().trimmed();
    JSONObject extra;
    // Used twice, before the upload and again just before queueing: the run must still be the
    // selected one, accept queued messages and have no stop request waiting.
    const auto queueable = [&] {
        return selectedRun() == queue && current->canQueue(*queue, roomID) &&
               current->stopRequest(*queue, roomID) != StopRequest::Waiting;
    };
    if (queue && !queueable()) {
        current->setError(kQueueChanged);
        co_return;
    }
    // The references go in unchanged or not at all: a partly resolved list would name fewer
    // files than the person chose.
    const auto addReferences = [&] {
        // The lambda reads the current text and extends extra, so it has to run after the
        // attachment step, which replaces extra as a whole.
        if (copy.references.isEmpty())
            return true;
        if (copy.edit) {
            m_chat->setRoomError(QStringLiteral("编辑消息时请先移除文件引用。"));
            return false;
        }
        const JSONValue payload = TeamFile::payload(copy.references);
        if (TeamFile::references(payload, current->teams()) != copy.references) {
            m_chat->setRoomError(QStringLiteral("团队文件区已变更，请重新选择文件。"));
            return false;
        }
        extra.insert(TeamFile::contentKey(), payload);
        text = TeamFile::body(text, copy.references);
        return true;
    };
    if (copy.attachment) {
        if (copy.edit) {
            m_chat->setRoomError(QStringLiteral("编辑消息时请先移除附件。"));
            co_return;
        }
        std::optional<Attachment> uploaded;
        Failure failure = co_await attempt(
            AttachmentIntake::upload(current, *copy.attachment, key, roomID, route, queue),
            uploaded);
        if (!self || !current)
            co_return;
        if (failure) {
            // The error is shown only if this attempt is still current and its chat is still on
            // screen. A cancelled upload stays silent.
            if (attemptHolds(session, key, copy.transaction) && screenHolds(key) &&
                !isCancellation(failure))
                current->setError(connectionMessage(failure));
            co_return;
        }
        // A finished upload alone does not justify sending: the draft must be unchanged and its
        // chat visible and in front, otherwise nothing goes out and the draft stays.
        if (!attemptHolds(session, key, copy.transaction) || !screenHolds(key) ||
            !m_chat->inFront())
            co_return;
        if (this->route() != route) {
            current->setError(QStringLiteral("执行目标已变化，请确认后重新发送。"));
            co_return;
        }
        extra = Attachments::content(*uploaded);
        // An attachment sent without a caption uses its file name as the message text.
        if (text.isEmpty())
            text = uploaded->name;
    }
    if (!addReferences())
        co_return;
    // The room is looked up only now, after the upload, because the pointer leads into the store's
    // data and must not be kept across a wait.
    const ChatRoom* chatRoom = room();
    if (!chatRoom || !current->session())
        co_return;
    const RoomDestination destination = m_chat->destination();
    const std::optional<QString> leader = destination.team ? destination.target : std::nullopt;
    Mentions::address(copy, text, extra, *chatRoom, current->session()->userID(), leader);
    if (!copy.edit) {
        const std::optional<QString> thread = m_chat->thread();
        // An explicit reply wins over the thread root. Replying to R inside thread T gives a reply
        // to R with T as the thread's event; with no reply chosen, both are T; outside a thread
        // only the reply to R is written.
        const std::optional<QString> reply = copy.reply ? copy.reply : thread;
        if (reply) {
            JSONObject relation{
                {wire::key::inReplyTo, JSONObject{{QStringLiteral("event_id"), *reply}}}};
            if (thread) {
                relation.insert(QStringLiteral("rel_type"), wire::rel::thread);
                relation.insert(QStringLiteral("event_id"), *thread);
            }
            extra.insert(wire::key::relatesTo, relation);
        }
    }
    if (queue) {
        // The run may have ended or the permission gone during the upload, so both are tested
        // again right before the queue changes.
        if (!current->canPost(roomID, wire::event::message) || !queueable()) {
            current->setError(kQueueChanged);
            co_return;
        }
        const QueuedMessage entry{copy.transaction, *queue,      text, std::nullopt, extra,
                                  std::nullopt,     std::nullopt};
        current->changeQueues([&](auto& queues) { queues[roomID].append(entry); });
        // Once the entry is in the queue the draft counts as delivered, so finishSend clears it.
        co_await finishSend(session, key, copy, route, true);
        co_return;
    }
    bool delivered = false;
    // A supplement route goes to the execution as a control message, with the same text,
    // transaction and content that a plain room message would carry.
    if (route.supplement)
        delivered = co_await current->control(route.supplement->first, roomID, false, text,
                                              copy.transaction, extra, route.supplement->others);
    else
        delivered = co_await current->send(roomID, text, std::nullopt, copy.transaction, extra);
    if (self)
        co_await finishSend(session, key, copy, route, delivered);
}

QCoro::Task<> ComposerViewModel::finishSend(QUuid session, QString key, Draft copy, SendRoute route,
                                            bool delivered) {
    AppStore* current = store();
    // The result is dropped if the draft was replaced during delivery; clearing or marking it then
    // would hit content the person wrote later.
    if (!current || !attemptHolds(session, key, copy.transaction))
        co_return;
    if (!delivered) {
        // The draft stays in place with the route that failed, which the composer needs to offer a
        // retry and notice a changed target.
        current->changeDrafts([&](QMap<QString, Draft>& drafts) {
            drafts[key].failed = true;
            drafts[key].failedRoute = route;
        });
        co_return;
    }
    // A draft that set an earlier one aside, such as an edit, gives it back here; otherwise the
    // entry is removed entirely.
    const std::optional<Draft> restored = copy.restoredDraft();
    current->changeDrafts([&](QMap<QString, Draft>& drafts) {
        if (restored)
            drafts.insert(key, *restored);
        else
            drafts.remove(key);
    });
    m_showMentions = false;
    notify();
    // A list already following new messages needs no push; a thread is always scrolled to its end.
    if (m_chat && (!m_chat->following() || m_chat->thread()))
        m_chat->setScrollTarget(QStringLiteral("bottom"));
}

void ComposerViewModel::enqueue() {
    const std::optional<Execution> target = queueAction();
    if (target)
        m_running.start(send(route(), target));
}

void ComposerViewModel::takeDictation(VoiceStatusViewModel* status) {
    if (!status)
        return;
    // The callback is kept by the status object and may fire after this composer is gone, hence
    // the weak pointer.
    QPointer<ComposerViewModel> self = this;
    status->setApply(
        [self](const QString& text, const std::optional<SpeechDraft::SendRequest>& request) {
            if (self)
                self->applyDictation(text, request);
        });
}

void ComposerViewModel::applyDictation(const QString& text) {
    applyDictation(text, std::nullopt);
}

void ComposerViewModel::applyDictation(const QString& text,
                                       const std::optional<SpeechDraft::SendRequest>& request) {
    if (!m_chat || !store())
        return;
    const auto stored = store()->drafts().constFind(m_chat->key());
    // The transaction is read before setText changes the draft, so it can be compared with the one
    // sendDraft put in the request. No stored draft counts as nullopt on both sides.
    const std::optional<QString> transaction =
        stored == store()->drafts().constEnd() ? std::nullopt : std::optional(stored->transaction);
    setText(text);
    const int end = int(text.size());
    m_selection = qMakePair(end, end);
    emit caretRequested(end, false);
    // Without a request, or when the draft was replaced while speech was transcribed, the text
    // only lands in the field.
    if (!request || request->transaction != transaction)
        return;
    const SendRoute wished = request->route;
    const auto fits = [this] {
        return m_chat && store() && store()->sceneActive() && m_chat->visible() &&
               m_chat->inFront();
    };
    // A send by voice happens without a further tap, so the person must still be looking at this
    // chat, uncovered and with no picker open, and the route must be the one wished for.
    if (!fits() || !m_chat->ready() || m_chat->timelineCovered() ||
        m_picker != ComposerChoice::Picker::NoPicker || route() != wished || !routePermission())
        return;
    const QString after = draft().transaction;
    QPointer<ComposerViewModel> self = this;
    // The send starts on a later turn of the event loop, after the callers of this method have
    // returned. The transaction taken after setText proves that the draft is still the one just
    // filled.
    QMetaObject::invokeMethod(
        this,
        [self, fits, after, wished] {
            if (self && fits() && self->draft().transaction == after)
                self->m_running.start(self->send(wished, std::nullopt));
        },
        Qt::QueuedConnection);
}
