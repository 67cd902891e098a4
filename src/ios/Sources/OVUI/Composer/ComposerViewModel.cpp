/*
 * Derives everything the composer shows from the chat screen, the store and a few local values
 * such as focus, selection and the open picker. Signals from the chat, the voice input and the
 * store lead to notify, which caches the draft, selected run and route, rebuilds the five state
 * groups and emits a signal for each group that differs. Actions from the view go the other way:
 * they change the draft or local state, and the resulting change comes back through notify. Slow
 * work such as reading files and making thumbnails runs as tasks that hold the view model weakly.
 */
#include "Composer/ComposerViewModel.h"

#include "Chat/ChatViewModel.h"
#include "Composer/DraftThumbnail.h"
#include "Conversation/Execution.h"
#include "Conversation/MessagePreview.h"
#include "Errors/Attempt.h"
#include "Files/PreviewRules.h"
#include "Messages/MarkdownMarkup.h"
#include "Messages/Mentions.h"
#include "Room/ChatRoom.h"
#include "Text/FileNames.h"
#include "Wire/WireNames.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

ComposerViewModel::ComposerViewModel(QObject* parent) : QObject(parent) {}

ComposerViewModel::~ComposerViewModel() = default;

void ComposerViewModel::setChat(ChatViewModel* chat) {
    if (m_chat == chat)
        return;
    // The old chat's connections must go first, or the previous screen would keep triggering
    // derivations here after the switch.
    for (const QMetaObject::Connection& connection : std::as_const(m_chatSignals))
        QObject::disconnect(connection);
    m_chatSignals.clear();
    m_chat = chat;
    if (m_chat) {
        m_chatSignals = {
            connect(m_chat, &ChatViewModel::screenChanged, this, &ComposerViewModel::notify),
            connect(m_chat, &ChatViewModel::draftChanged, this, &ComposerViewModel::notify),
            connect(m_chat->voice(), &SpeechInput::draftChanged, this, &ComposerViewModel::notify),
            connect(m_chat, &ChatViewModel::storeChanged, this, &ComposerViewModel::watchStore)};
    }
    emit chatChanged();
    // The new chat can bring another store, so the store's signals are rewired too; watchStore
    // also ends in notify, which refreshes the state for the new chat.
    watchStore();
}

void ComposerViewModel::watchStore() {
    // The draft is heard through the chat screen: another screen's keystroke is not ours.
    m_storeSignals.watch(
        store(),
        {&AppStore::matrixChanged, &AppStore::sessionChanged, &AppStore::managersChanged,
         &AppStore::workersChanged, &AppStore::sendingRoomsChanged, &AppStore::queuesChanged,
         &AppStore::pendingStopsChanged, &AppStore::teamsChanged, &AppStore::tasksChanged,
         &AppStore::readOnlyChanged, &AppStore::pathChanged},
        this, &ComposerViewModel::notify);
    notify();
}

// Rebuilds the whole state on each call and lets comparison decide what the view hears. Local
// setters must call this after changing a member, since the view reads only the derived result.
void ComposerViewModel::notify() {
    ++m_derivations;
    AppStore* current = store();
    // These three caches are filled first because the derive methods read them; the route in turn
    // depends on the draft and the selected run.
    m_draft = m_chat ? m_chat->draft() : Draft();
    m_selected = m_chat ? m_chat->selectedRun() : std::nullopt;
    m_route = current ? current->sendRoute(m_draft, roomID(), m_selected) : SendRoute::message();
    // Has to precede derivePanel, which would otherwise look at the thumbnail of an attachment
    // just replaced.
    updateThumbnail();
    ComposerState next;
    next.view = deriveView();
    next.field = deriveField();
    next.panel = derivePanel();
    next.picker = derivePicker();
    next.controls = deriveControls();
    // The new state is in place before the first signal, so a handler that reads any group gets
    // current values.
    const ComposerState previous = std::exchange(m_state, std::move(next));
    if (!(previous.view == m_state.view))
        emit viewChanged();
    if (!(previous.field == m_state.field))
        emit fieldChanged();
    if (!(previous.panel == m_state.panel))
        emit panelChanged();
    if (!(previous.picker == m_state.picker))
        emit pickerChanged();
    if (!(previous.controls == m_state.controls))
        emit controlsChanged();
}

ComposerState::View ComposerViewModel::deriveView() const {
    ComposerState::View view;
    view.accessibilitySize = m_accessibilitySize;
    view.focused = m_focused;
    view.showMentions = m_showMentions;
    view.expanded = m_focused || m_showMentions;
    view.picker = m_picker;
    view.failure = m_failure.value_or(QString());
    // The field is one line high until focused, then grows to six lines, or three at accessibility
    // text sizes.
    view.maxLines = m_focused ? (m_accessibilitySize ? 3 : 6) : 1;
    view.pickerTitle = QStringLiteral("选入 ") + (m_chat ? m_chat->title() : QString());
    return view;
}

ComposerState::Field ComposerViewModel::deriveField() const {
    const bool busy = m_draft.busy() || sending();
    const bool ready = m_chat && m_chat->ready();
    ComposerState::Field field;
    field.text = m_draft.text();
    field.fieldEnabled = messagePermission();
    field.attachVisible = !m_draft.edit;
    field.toolsEnabled = field.fieldEnabled && !busy;
    field.mentionVisible = m_chat && !m_chat->isAssistant();
    // The order sets the priority: a send in progress hides failures, and a failed queueing is
    // named before a general failure because its retry goes back to the queue.
    field.sendText = sending()             ? QStringLiteral("发送中")
                     : m_draft.failedQueue ? QStringLiteral("重试排队")
                     : m_draft.failed      ? QStringLiteral("重试")
                                           : QStringLiteral("发送");
    // With dictation idle the draft needs content. While recording for this chat the button works
    // even on an empty draft, since the transcript will supply the text, but not for a queueing to
    // be retried.
    if (routePermission() && ready && !changedTarget() && !busy)
        field.sendEnabled =
            dictationReady() ? hasContent(m_draft) : canSendVoice() && !m_draft.failedQueue;
    field.dictating = dictationRunning();
    // A dictation under way keeps its button enabled whatever the draft's state, so that it can be
    // ended; starting one needs permission, a ready chat and an idle draft that is not an edit.
    field.voiceEnabled =
        !dictationReady() || (field.fieldEnabled && ready && !busy && !m_draft.edit);
    field.meterVisible =
        store() && store()->session() && room() && store()->canPost(roomID(), wire::event::message);
    field.queueOffered = queueAction().has_value();
    field.pasteEnabled = !m_draft.attachment;
    return field;
}

ComposerState::Panel ComposerViewModel::derivePanel() {
    ComposerState::Panel panel;
    panel.lockVisible = m_chat && m_chat->ready() && !routePermission();
    // If plain messages are allowed yet the panel is locked on a supplement route, the execution
    // is what refuses, not the account.
    panel.lockText =
        m_route.supplement && store() && store()->canPost(roomID(), wire::event::message)
            ? QStringLiteral("当前执行不允许补充")
            : QStringLiteral("当前账号没有发言权限");
    for (const TeamFile& file : m_draft.references) {
        const QString text = file.team + QStringLiteral(" / ") + file.displayName();
        panel.references.append({.id = file.id(),
                                 .text = text,
                                 .label = QStringLiteral("预览引用 ") + text,
                                 .removeLabel = QStringLiteral("移除引用 ") + file.displayName()});
    }
    panel.referencesEnabled = !m_draft.busy() && !sending();
    if (const std::optional<Attachment>& attachment = m_draft.attachment) {
        panel.attachmentVisible = true;
        panel.attachmentName = FileNames::shown(attachment->name);
        panel.attachmentExtension = QFileInfo(panel.attachmentName).suffix().toUpper();
        panel.attachmentSize = PreviewRules::byteCount(attachment->data.size());
        panel.attachmentExcerpt = Attachments::textExcerpt(*attachment).value_or(QString());
        panel.attachmentImage = attachmentImageOf();
        panel.attachmentPreview =
            attachmentPreviewOf(panel.attachmentImage, panel.attachmentExcerpt);
    }
    panel.removeEnabled = !m_draft.busy();
    panel.readingVisible = m_draft.reading.has_value();
    // Reading the file and uploading it are shown one at a time, with reading first.
    panel.uploadVisible = !panel.readingVisible && m_draft.uploadPercent.has_value();
    panel.uploadPercent = m_draft.uploadPercent.value_or(0);
    // At 100 percent all bytes are sent but the upload has not been confirmed, so the text changes
    // from a number to waiting.
    panel.uploadText = panel.uploadPercent >= 100
                           ? QStringLiteral("等待服务器确认…")
                           : QStringLiteral("上传中 %1%").arg(panel.uploadPercent);
    panel.changedTargetVisible = changedTarget();
    // A changed target has its own banner and takes precedence over the failure line.
    if (!panel.changedTargetVisible && m_draft.failed && !sending())
        panel.failureLine = m_draft.deliveryError.value_or(QString()) +
                            (m_draft.failedQueue ? QStringLiteral("排队失败，草稿已保留")
                                                 : QStringLiteral("发送失败，草稿已保留"));
    // Editing wins over replying when both are set, matching the order in contextTextOf.
    panel.contextEvent = m_draft.edit.value_or(m_draft.reply.value_or(QString()));
    panel.contextText = contextTextOf();
    panel.contextCancelEnabled = !sending();
    if (m_draft.mention) {
        const ChatRoom* chatRoom = room();
        // Before the room has loaded, the chip falls back to the raw mention id.
        panel.mentionChip =
            (chatRoom ? Mentions::token(*chatRoom, *m_draft.mention) : *m_draft.mention) +
            QStringLiteral(" ×");
    }
    return panel;
}

ComposerState::Picker ComposerViewModel::derivePicker() const {
    ComposerState::Picker picker;
    const std::optional<QString> query = Mentions::query(m_draft, cursor());
    // The picker opens on the button's request or, while the field is focused, on a mention query
    // at the caret. It needs both a room and a user, which candidatesOf also requires.
    picker.visible = messagePermission() && !dictationRunning() && room() && userID() &&
                     (m_showMentions || (m_focused && query.has_value()));
    picker.query = query.value_or(QString());
    picker.candidates = candidatesOf(picker.query);
    const int row = m_accessibilitySize ? 112 : 52;
    // The list grows by row up to 154: two normal rows take 104, three would take 156 and are cut
    // to 154. At accessibility sizes one row takes 112 and two already reach the cap.
    picker.candidatesHeight = int(std::min<qsizetype>(154, row * picker.candidates.size()));
    return picker;
}

void ComposerViewModel::updateThumbnail() {
    const Draft& composed = m_draft;
    const QUuid id = composed.attachment ? composed.attachment->id : QUuid();
    // Runs on every notify, so the id comparison keeps one attachment from starting more than one
    // thumbnail. A draft without attachment has the null id.
    if (id == m_thumbnailOf)
        return;
    // A new attachment never shows the previous file's thumbnail.
    m_thumbnailOf = id;
    m_thumbnail.reset();
    if (!composed.attachment)
        return;
    QPointer<ComposerViewModel> self = this;
    // The coroutine gets its values as parameters, not captures: the lambda object dies at the end
    // of this statement, while parameters live in the coroutine's frame.
    m_running.start([](QPointer<ComposerViewModel> self, Attachment attachment) -> QCoro::Task<> {
        std::shared_ptr<FileDownload> made = co_await DraftThumbnail::make(attachment, 76);
        // A thumbnail that arrives after the attachment was changed or removed is dropped.
        if (!self || !made || self->m_thumbnailOf != attachment.id)
            co_return;
        self->m_thumbnail = std::move(made);
        // This notify reaches updateThumbnail again, which returns at once because the id is
        // unchanged.
        self->notify();
    }(self, *composed.attachment));
}

AppStore* ComposerViewModel::store() const {
    return m_chat ? m_chat->store() : nullptr;
}

void ComposerViewModel::setDraft(const Draft& draft) {
    if (m_chat)
        m_chat->setDraft(draft);
}

// The result points into the store's room map, so use it at once and do not keep it across a wait
// or a change to the store.
const ChatRoom* ComposerViewModel::room() const {
    AppStore* current = store();
    if (!current)
        return nullptr;
    const auto found = current->matrix().rooms.constFind(roomID());
    return found == current->matrix().rooms.constEnd() ? nullptr : &*found;
}

QString ComposerViewModel::roomID() const {
    return m_chat ? m_chat->roomID() : QString();
}

std::optional<QString> ComposerViewModel::userID() const {
    AppStore* current = store();
    if (!current || !current->session())
        return std::nullopt;
    return current->session()->userID();
}

bool ComposerViewModel::sending() const {
    return store() && store()->sending(roomID());
}

void ComposerViewModel::setFocused(bool focused) {
    if (m_focused == focused)
        return;
    m_focused = focused;
    notify();
}

void ComposerViewModel::setAccessibilitySize(bool accessibilitySize) {
    if (m_accessibilitySize == accessibilitySize)
        return;
    m_accessibilitySize = accessibilitySize;
    notify();
}

void ComposerViewModel::setPicker(ComposerChoice::Picker picker) {
    if (m_picker == picker)
        return;
    m_picker = picker;
    notify();
}

// ---- Route, target and permissions ----

bool ComposerViewModel::changedTarget() const {
    return draft().changedTarget(route(), selectedRun());
}

bool ComposerViewModel::routePermission() const {
    AppStore* current = store();
    if (!current)
        return false;
    // A failed queueing is retried as an ordinary room message, so it needs the message permission
    // even if the current route addresses a group.
    if (draft().failedQueue)
        return current->canPost(roomID(), wire::event::message);
    return current->canPost(roomID(),
                            route().group() ? wire::event::groupControl : wire::event::message);
}

bool ComposerViewModel::messagePermission() const {
    // Typing stays possible when only plain messages are allowed, even though the current route
    // may then be locked for sending.
    return routePermission() || (store() && store()->canPost(roomID(), wire::event::message));
}

std::optional<qsizetype> ComposerViewModel::cursor() const {
    // Only a collapsed selection is a caret; with a range selected there is no position for a
    // mention query. The field's UTF-16 position is turned into a character offset, so an emoji
    // made of two units counts as one step less.
    if (!m_selection || m_selection->first != m_selection->second)
        return std::nullopt;
    return Mentions::characterOffset(draft().text(), m_selection->second);
}

bool ComposerViewModel::hasContent(const Draft& composed) const {
    return composed.attachment || !composed.references.isEmpty() ||
           !composed.text().trimmed().isEmpty();
}

// ---- Field and input row ----

void ComposerViewModel::setText(const QString& text) {
    Draft composed = draft();
    // The field reports its text back after each change, so equal text ends here and does not
    // write the draft again.
    if (composed.text() == text)
        return;
    composed.setText(text);
    setDraft(composed);
}

void ComposerViewModel::setSelection(int start, int end) {
    const auto selection = std::optional(qMakePair(start, end));
    // Caret moves matter even without a text change, because the mention query depends on the
    // position.
    if (m_selection == selection)
        return;
    m_selection = selection;
    notify();
}

// Without a chat dictation counts as ready, meaning idle.
SpeechDraft::Phase ComposerViewModel::dictation() const {
    return m_chat ? m_chat->voice()->draft().phase : SpeechDraft::Phase::ready;
}

bool ComposerViewModel::dictationReady() const {
    return dictation() == SpeechDraft::Phase::ready;
}

bool ComposerViewModel::dictationRunning() const {
    return dictation() == SpeechDraft::Phase::recording ||
           dictation() == SpeechDraft::Phase::transcribing;
}

bool ComposerViewModel::canSendVoice() const {
    // The recording must belong to this chat's draft; one begun for another key cannot be sent
    // from here.
    return m_chat && dictation() == SpeechDraft::Phase::recording &&
           m_chat->voice()->draft().scope == m_chat->key();
}

void ComposerViewModel::sendDraft() {
    if (!sendEnabled())
        return;
    if (canSendVoice()) {
        // The recording ends; the transcript and the send come back through applyDictation.
        const auto stored = store()->drafts().constFind(m_chat->key());
        // The transaction travels with the request so that applyDictation can tell whether the
        // draft was replaced during transcription. A draft not yet stored is recorded as nullopt.
        const std::optional<QString> transaction = stored == store()->drafts().constEnd()
                                                       ? std::nullopt
                                                       : std::optional(stored->transaction);
        m_chat->voice()->stop(SpeechDraft::SendRequest{route(), transaction});
        return;
    }
    // A draft whose queueing failed goes back to the same run's queue; otherwise the value is
    // empty and the message is sent directly.
    m_running.start(send(route(), draft().failedQueue));
}

// ---- Banners and chips ----

void ComposerViewModel::removeReference(const QString& id) {
    Draft composed = draft();
    composed.references.removeIf([&](const TeamFile& file) { return file.id() == id; });
    setDraft(composed);
}

QVariant ComposerViewModel::referenceFile(const QString& id) const {
    for (const TeamFile& file : draft().references)
        if (file.id() == id)
            return QVariant::fromValue(BrowserFile::team(file));
    return {};
}

void ComposerViewModel::reconfirmTarget() {
    if (!store())
        return;
    // Both remembered targets go: a failed queueing whose run has ended would otherwise keep
    // the draft blocked for good.
    const QString key = m_chat->key();
    store()->changeDrafts([&](QMap<QString, Draft>& drafts) {
        // Only an existing entry is changed, so confirming never creates an empty draft.
        if (const auto found = drafts.find(key); found != drafts.end()) {
            found->failedRoute.reset();
            found->failedQueue.reset();
        }
    });
}

QString ComposerViewModel::contextTextOf() const {
    const Draft& composed = m_draft;
    if (composed.edit)
        return QStringLiteral("编辑消息");
    if (!composed.reply)
        return {};
    const ChatRoom* chatRoom = room();
    if (!chatRoom)
        return QStringLiteral("原消息尚未加载");
    // The list is held in a local because the iterator found below points into it.
    const QList<ChatMessage> messages = chatRoom->messages();
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [&](const ChatMessage& m) { return m.id == *composed.reply; });
    if (found != messages.end()) {
        const QList<TeamFile> files = TeamFile::references(*found, store()->teams());
        // A reply to a message with file references shows its text without them, or the file names
        // joined if no text remains.
        if (files.isEmpty())
            return messageExcerpt(*found);
        const QString body = TeamFile::displayBody(found->body, files).trimmed();
        if (!body.isEmpty())
            return body;
        QStringList names;
        for (const TeamFile& file : files)
            names.append(file.displayName());
        return names.join(QStringLiteral("、"));
    }
    // A message missing from the list is either known to be withdrawn or simply not loaded yet.
    return chatRoom->wasRedacted(*composed.reply) ? QStringLiteral("原消息已撤回")
                                                  : QStringLiteral("原消息尚未加载");
}

void ComposerViewModel::cancelContext() {
    if (sending() || !store())
        return;
    Draft composed = draft();
    // Leaving an edit discards the edited text and brings back the draft it displaced, if there
    // was one. Leaving a reply keeps the text and drops only the relation.
    if (composed.edit) {
        const QString key = m_chat->key();
        const std::optional<Draft> restored = composed.restoredDraft();
        store()->changeDrafts([&](QMap<QString, Draft>& drafts) {
            if (restored)
                drafts.insert(key, *restored);
            else
                drafts.remove(key);
        });
        return;
    }
    composed.reply.reset();
    setDraft(composed);
}

void ComposerViewModel::clearMention() {
    Draft composed = draft();
    composed.mention.reset();
    setDraft(composed);
}

// ---- Mention picker ----

QList<MentionCandidate> ComposerViewModel::candidatesOf(const QString& query) const {
    QList<MentionCandidate> rows;
    const ChatRoom* chatRoom = room();
    const std::optional<QString> user = userID();
    if (!chatRoom || !user)
        return rows;
    for (const ChatMention& mention : Mentions::candidates(*chatRoom, *user, query)) {
        const QString shown = u'@' + mention.name;
        rows.append({.id = mention.id,
                     .name = shown,
                     .token = mention.token == shown ? QString() : mention.token,
                     .label = mention.name + QStringLiteral("，") + mention.id});
    }
    return rows;
}

QColor ComposerViewModel::mentionColor(int scheme) const {
    return kMentionBlue.resolve(Environment::ColorScheme(scheme));
}

void ComposerViewModel::toggleMentions() {
    m_showMentions = !m_showMentions;
    notify();
}

void ComposerViewModel::chooseMention(const QString& id) {
    const ChatRoom* chatRoom = room();
    const std::optional<QString> user = userID();
    if (!chatRoom || !user)
        return;
    // The id is resolved again against the full list, with an empty query, because the room may
    // have changed since the row was drawn.
    const QList<ChatMention> found = Mentions::candidates(*chatRoom, *user, QString());
    const auto mention =
        std::find_if(found.begin(), found.end(),
                     [&](const ChatMention& candidate) { return candidate.id == id; });
    if (mention == found.end())
        return;
    m_showMentions = false;
    Draft composed = draft();
    // Inserting replaces the query at the caret in the local copy and returns the new caret as a
    // character offset, so the draft must be stored before the field is asked to move there.
    const qsizetype offset = Mentions::insert(composed, *mention, cursor());
    setDraft(composed);
    // Converts back to UTF-16 units, which the field and m_selection count in; this is the reverse
    // of the conversion in cursor.
    const int position = int(Mentions::utf16Offset(composed.text(), offset));
    m_selection = qMakePair(position, position);
    notify();
    emit caretRequested(position, true);
}

void ComposerViewModel::closeMentions() {
    m_showMentions = false;
    // Focus is cleared as well, since a query at the caret would otherwise keep the picker open.
    m_focused = false;
    notify();
}

// ---- Attachments ----

void ComposerViewModel::removeAttachment() {
    Draft composed = draft();
    // An attachment being read or uploaded stays, matching the panel's disabled remove button.
    if (composed.busy())
        return;
    composed.attachment.reset();
    setDraft(composed);
}

void ComposerViewModel::readInto(AttachmentIntake::Loader load) {
    if (!store() || !m_chat)
        return;
    QPointer<ComposerViewModel> self = this;
    // The draft key is taken now, so the file lands in the draft it was picked for even if the
    // person moves to another chat while it loads. As in updateThumbnail, values are passed as
    // parameters to outlive the lambda.
    m_running.start([](QPointer<ComposerViewModel> self, QPointer<AppStore> store, QString key,
                       AttachmentIntake::Loader load) -> QCoro::Task<> {
        const Failure failure = co_await attempt(AttachmentIntake::read(store, key, load));
        if (failure && self) {
            self->m_failure = failure.description();
            self->notify();
        }
    }(self, store(), m_chat->key(), std::move(load)));
}

void ComposerViewModel::pickFile(const QUrl& file) {
    setPicker(ComposerChoice::Picker::NoPicker);
    const QString path = file.toLocalFile();
    readInto([path]() { return Attachments::readFile(path, Attachments::maxBytes()); });
}

void ComposerViewModel::pickPhoto(const QUrl& file) {
    setPicker(ComposerChoice::Picker::NoPicker);
    const QString path = file.toLocalFile();
    // The raw bytes are read first under the size limit and only then turned into a photo
    // attachment.
    readInto([path]() -> QCoro::Task<Attachment> {
        const Attachment read = co_await Attachments::readFile(path, Attachments::maxBytes());
        co_return Attachments::photo(read.data, QStringLiteral("照片"));
    });
}

void ComposerViewModel::dismissFailure() {
    m_failure.reset();
    notify();
}

void ComposerViewModel::pasteImage() {
    // The clipboard can have no data to offer, so the pointer is tested before use.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!store() || !m_chat || !data)
        return;
    m_running.start(
        AttachmentIntake::receive(store(), Attachments::providers(*data), m_chat->key(), true));
}

bool ComposerViewModel::canDrop() const {
    const Draft composed = draft();
    return m_chat && m_chat->ready() && store() &&
           store()->canPost(roomID(), wire::event::message) && !composed.edit && !composed.busy() &&
           !sending();
}

bool ComposerViewModel::drop(const QList<QUrl>& urls) {
    // Checked again at the moment of the drop, because permission or a running send may have
    // changed while the files were dragged.
    if (!canDrop())
        return false;
    m_running.start(
        AttachmentIntake::receive(store(), Attachments::providers(urls), m_chat->key(), false));
    return true;
}

bool ComposerViewModel::addReference(const TeamFile& file) {
    Draft composed = draft();
    // A file already referenced counts as success, so addReferences goes on with the rest of the
    // selection.
    if (std::any_of(composed.references.begin(), composed.references.end(),
                    [&](const TeamFile& known) { return known.id() == file.id(); }))
        return true;
    // The draft holds at most 20 references: the twentieth is accepted when 19 are present, the
    // next is refused. A name of 256 characters still passes, 257 does not.
    if (file.name().size() > 256 || composed.references.size() >= 20) {
        m_failure = QStringLiteral("最多引用 20 个文件，文件名不能超过 256 个字符。");
        notify();
        return false;
    }
    composed.references.append(file);
    setDraft(composed);
    return true;
}

void ComposerViewModel::addReferences(const QVariantList& files) {
    if (!store() || !store()->session())
        return;
    setPicker(ComposerChoice::Picker::NoPicker);
    for (const QVariant& value : files) {
        const BrowserFile file = value.value<BrowserFile>();
        if (const TeamFile* team = file.teamFile()) {
            // The first refusal ends the loop and leaves its message visible; references added
            // before it stay in the draft.
            if (!addReference(*team))
                return;
        } else if (const WorkspaceFile* personal = file.workspaceFile()) {
            // A personal workspace file is downloaded and attached, not referenced. The loader
            // runs on its own, so it copies the file entry and holds the store weakly.
            QPointer<AppStore> current = store();
            const WorkspaceFile picked = *personal;
            readInto([current, picked]() -> QCoro::Task<Attachment> {
                // Signing out before the download begins ends it as a cancellation, since there is
                // no session to fetch with.
                if (!current || !current->session())
                    throw TransportError::cancelled();
                QByteArray data = co_await current->api().data(*current->session(), picked);
                co_return Attachments::named(picked.name, std::move(data));
            });
        }
    }
}

ComposerChoice::Preview ComposerViewModel::attachmentPreviewOf(const QUrl& image,
                                                               const QString& excerpt) const {
    using ComposerChoice::Preview;
    // Precondition: m_draft holds an attachment, as derivePanel makes sure. Images come first,
    // then a finished thumbnail, then a text excerpt, with the symbol as last resort.
    if (m_draft.attachment->mime.startsWith(u"image/"))
        return Preview::ImagePreview;
    if (!image.isEmpty())
        return Preview::ThumbnailPreview;
    return excerpt.isEmpty() ? Preview::SymbolPreview : Preview::ExcerptPreview;
}

QUrl ComposerViewModel::attachmentImageOf() {
    const Draft& composed = m_draft;
    if (!composed.attachment)
        return {};
    // Files that are not images show their thumbnail only once it is ready and belongs to this
    // attachment; until then the URL is empty.
    if (!composed.attachment->mime.startsWith(u"image/"))
        return m_thumbnail && m_thumbnailOf == composed.attachment->id
                   ? QUrl::fromLocalFile(m_thumbnail->path())
                   : QUrl();
    // The copy is written once per attachment, not on every derivation. The id is stored before
    // the attempt, so a failed copy is not tried again at each keystroke.
    if (m_chipCopyOf != composed.attachment->id) {
        m_chipCopyOf = composed.attachment->id;
        m_chipCopy.reset();
        try {
            m_chipCopy =
                FileDownload::previewing(composed.attachment->data, QStringLiteral("attachment"));
        } catch (const std::exception&) {
            // No copy: the chip shows its symbol.
        }
    }
    return m_chipCopy ? QUrl::fromLocalFile(m_chipCopy->path()) : QUrl();
}
