#include "Composer/ComposerViewModel.h"

#include "Chat/ChatViewModel.h"
#include "Composer/DraftThumbnail.h"
#include "Conversation/Execution.h"
#include "Conversation/MessagePreview.h"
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
    QObject::disconnect(m_chatSignal);
    QObject::disconnect(m_voiceSignal);
    m_chat = chat;
    if (m_chat) {
        m_chatSignal = connect(m_chat, &ChatViewModel::changed, this, &ComposerViewModel::notify);
        m_voiceSignal =
            connect(m_chat->voice(), &SpeechInput::draftChanged, this, &ComposerViewModel::notify);
        connect(m_chat, &ChatViewModel::storeChanged, this, [this] { setChat(m_chat); });
    }
    m_storeSignals.watch(store(),
                         {&AppStore::draftsChanged, &AppStore::matrixChanged,
                          &AppStore::sessionChanged, &AppStore::sendingRoomsChanged,
                          &AppStore::queuesChanged, &AppStore::pendingStopsChanged,
                          &AppStore::teamsChanged, &AppStore::tasksChanged,
                          &AppStore::readOnlyChanged, &AppStore::pathChanged},
                         this, &ComposerViewModel::notify);
    emit chatChanged();
    notify();
}

void ComposerViewModel::notify() {
    updateThumbnail();
    emit changed();
}

void ComposerViewModel::updateThumbnail() {
    const Draft composed = draft();
    const QUuid id = composed.attachment ? composed.attachment->id : QUuid();
    if (id == m_thumbnailOf)
        return;
    // A new attachment never shows the previous file's thumbnail.
    m_thumbnailOf = id;
    m_thumbnail.reset();
    if (!composed.attachment)
        return;
    QPointer<ComposerViewModel> self = this;
    m_running.start([](QPointer<ComposerViewModel> self, Attachment attachment) -> QCoro::Task<> {
        std::shared_ptr<FileDownload> made = co_await DraftThumbnail::make(attachment, 76);
        if (!self || !made || self->m_thumbnailOf != attachment.id)
            co_return;
        self->m_thumbnail = std::move(made);
        emit self->changed();
    }(self, *composed.attachment));
}

AppStore* ComposerViewModel::store() const {
    return m_chat ? m_chat->store() : nullptr;
}

Draft ComposerViewModel::draft() const {
    return m_chat ? m_chat->draft() : Draft();
}

void ComposerViewModel::setDraft(const Draft& draft) {
    if (m_chat)
        m_chat->setDraft(draft);
}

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

void ComposerViewModel::setPicker(const QString& picker) {
    if (m_picker == picker)
        return;
    m_picker = picker;
    notify();
}

// ---- Route, target and permissions ----

std::optional<Execution> ComposerViewModel::selectedRun() const {
    return m_chat ? m_chat->selectedRun() : std::nullopt;
}

SendRoute ComposerViewModel::route() const {
    AppStore* current = store();
    return current ? current->sendRoute(draft(), roomID(), selectedRun()) : SendRoute::message();
}

bool ComposerViewModel::changedTarget() const {
    return draft().changedTarget(route(), selectedRun());
}

bool ComposerViewModel::routePermission() const {
    AppStore* current = store();
    if (!current)
        return false;
    if (draft().failedQueue)
        return current->canPost(roomID(), wire::event::message);
    return current->canPost(roomID(),
                            route().group() ? wire::event::groupControl : wire::event::message);
}

bool ComposerViewModel::messagePermission() const {
    return routePermission() || (store() && store()->canPost(roomID(), wire::event::message));
}

std::optional<qsizetype> ComposerViewModel::cursor() const {
    if (!m_selection || m_selection->first != m_selection->second)
        return std::nullopt;
    return Mentions::characterOffset(draft().text(), m_selection->second);
}

bool ComposerViewModel::hasContent(const Draft& composed) const {
    return composed.attachment || !composed.references.isEmpty() ||
           !composed.text().trimmed().isEmpty();
}

// ---- Field and input row ----

QString ComposerViewModel::text() const {
    return draft().text();
}

void ComposerViewModel::setText(const QString& text) {
    Draft composed = draft();
    if (composed.text() == text)
        return;
    composed.setText(text);
    setDraft(composed);
}

void ComposerViewModel::setSelection(int start, int end) {
    const auto selection = std::optional(qMakePair(start, end));
    if (m_selection == selection)
        return;
    m_selection = selection;
    notify();
}

bool ComposerViewModel::attachVisible() const {
    return !draft().edit;
}

bool ComposerViewModel::toolsEnabled() const {
    return messagePermission() && !draft().busy() && !sending();
}

bool ComposerViewModel::mentionVisible() const {
    return m_chat && !m_chat->isAssistant();
}

bool ComposerViewModel::meterVisible() const {
    return store() && store()->session() && room() &&
           store()->canPost(roomID(), wire::event::message);
}

QString ComposerViewModel::sendText() const {
    if (sending())
        return QStringLiteral("发送中");
    const Draft composed = draft();
    if (composed.failedQueue)
        return QStringLiteral("重试排队");
    if (composed.failed)
        return QStringLiteral("重试");
    return QStringLiteral("发送");
}

bool ComposerViewModel::sendEnabled() const {
    const Draft composed = draft();
    if (!routePermission() || !m_chat || !m_chat->ready() || changedTarget() || composed.busy() ||
        sending())
        return false;
    if (dictationReady())
        return hasContent(composed);
    return canSendVoice() && !composed.failedQueue;
}

SpeechDraft::Phase ComposerViewModel::dictation() const {
    return m_chat ? m_chat->voice()->draft().phase : SpeechDraft::Phase::ready;
}

bool ComposerViewModel::dictationReady() const {
    return dictation() == SpeechDraft::Phase::ready;
}

bool ComposerViewModel::dictating() const {
    return dictation() == SpeechDraft::Phase::recording ||
           dictation() == SpeechDraft::Phase::transcribing;
}

bool ComposerViewModel::canSendVoice() const {
    return m_chat && dictation() == SpeechDraft::Phase::recording &&
           m_chat->voice()->draft().scope == m_chat->key();
}

bool ComposerViewModel::voiceEnabled() const {
    if (!dictationReady())
        return true;
    return messagePermission() && m_chat && m_chat->ready() && !draft().busy() && !sending() &&
           !draft().edit;
}

void ComposerViewModel::sendDraft() {
    if (!sendEnabled())
        return;
    if (canSendVoice()) {
        // The recording ends; the transcript and the send come back through applyDictation.
        const auto stored = store()->drafts().constFind(m_chat->key());
        const std::optional<QString> transaction = stored == store()->drafts().constEnd()
                                                       ? std::nullopt
                                                       : std::optional(stored->transaction);
        m_chat->voice()->stop(SpeechDraft::SendRequest{route(), transaction});
        return;
    }
    m_running.start(send(route(), draft().failedQueue));
}

// ---- Banners and chips ----

bool ComposerViewModel::lockVisible() const {
    return m_chat && m_chat->ready() && !routePermission();
}

QString ComposerViewModel::lockText() const {
    return route().supplement && store() && store()->canPost(roomID(), wire::event::message)
               ? QStringLiteral("当前执行不允许补充")
               : QStringLiteral("当前账号没有发言权限");
}

QVariantList ComposerViewModel::references() const {
    QVariantList chips;
    for (const TeamFile& file : draft().references) {
        const QString text = file.team + QStringLiteral(" / ") + file.displayName();
        chips.append(QVariantMap{
            {QStringLiteral("id"), file.id()},
            {QStringLiteral("text"), text},
            {QStringLiteral("label"), QStringLiteral("预览引用 ") + text},
            {QStringLiteral("removeLabel"), QStringLiteral("移除引用 ") + file.displayName()}});
    }
    return chips;
}

bool ComposerViewModel::referencesEnabled() const {
    return !draft().busy() && !sending();
}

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

QString ComposerViewModel::uploadText() const {
    const int percent = uploadPercent();
    return percent >= 100 ? QStringLiteral("等待服务器确认…")
                          : QStringLiteral("上传中 %1%").arg(percent);
}

QString ComposerViewModel::failureLine() const {
    const Draft composed = draft();
    if (changedTarget() || !composed.failed || sending())
        return {};
    return composed.deliveryError.value_or(QString()) +
           (composed.failedQueue ? QStringLiteral("排队失败，草稿已保留")
                                 : QStringLiteral("发送失败，草稿已保留"));
}

void ComposerViewModel::reconfirmTarget() {
    if (!store())
        return;
    // Both remembered targets go: a failed queueing whose run has ended would otherwise keep
    // the draft blocked for good.
    const QString key = m_chat->key();
    store()->changeDrafts([&](QMap<QString, Draft>& drafts) {
        if (const auto found = drafts.find(key); found != drafts.end()) {
            found->failedRoute.reset();
            found->failedQueue.reset();
        }
    });
}

QString ComposerViewModel::contextEvent() const {
    const Draft composed = draft();
    return composed.edit.value_or(composed.reply.value_or(QString()));
}

QString ComposerViewModel::contextText() const {
    const Draft composed = draft();
    if (composed.edit)
        return QStringLiteral("编辑消息");
    if (!composed.reply)
        return {};
    const ChatRoom* chatRoom = room();
    if (!chatRoom)
        return QStringLiteral("原消息尚未加载");
    const QList<ChatMessage> messages = chatRoom->messages();
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [&](const ChatMessage& m) { return m.id == *composed.reply; });
    if (found != messages.end()) {
        const QList<TeamFile> files = TeamFile::references(*found, store()->teams());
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
    return chatRoom->wasRedacted(*composed.reply) ? QStringLiteral("原消息已撤回")
                                                  : QStringLiteral("原消息尚未加载");
}

void ComposerViewModel::cancelContext() {
    if (sending() || !store())
        return;
    Draft composed = draft();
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

QString ComposerViewModel::mentionChip() const {
    const Draft composed = draft();
    if (!composed.mention)
        return {};
    const ChatRoom* chatRoom = room();
    return (chatRoom ? Mentions::token(*chatRoom, *composed.mention) : *composed.mention) +
           QStringLiteral(" ×");
}

void ComposerViewModel::clearMention() {
    Draft composed = draft();
    composed.mention.reset();
    setDraft(composed);
}

// ---- Mention picker ----

bool ComposerViewModel::pickerVisible() const {
    if (!messagePermission() || dictating() || !room() || !userID())
        return false;
    return m_showMentions || (m_focused && Mentions::query(draft(), cursor()).has_value());
}

QString ComposerViewModel::pickerQuery() const {
    return Mentions::query(draft(), cursor()).value_or(QString());
}

QVariantList ComposerViewModel::candidates() const {
    QVariantList rows;
    const ChatRoom* chatRoom = room();
    const std::optional<QString> user = userID();
    if (!chatRoom || !user)
        return rows;
    for (const ChatMention& mention : Mentions::candidates(*chatRoom, *user, pickerQuery())) {
        const QString shown = u'@' + mention.name;
        rows.append(QVariantMap{
            {QStringLiteral("id"), mention.id},
            {QStringLiteral("name"), shown},
            {QStringLiteral("token"), mention.token == shown ? QString() : mention.token},
            {QStringLiteral("label"), mention.name + QStringLiteral("，") + mention.id}});
    }
    return rows;
}

QColor ComposerViewModel::mentionColor(int scheme) const {
    return kMentionBlue.resolve(Environment::ColorScheme(scheme));
}

int ComposerViewModel::candidatesHeight() const {
    const int row = m_accessibilitySize ? 112 : 52;
    return int(std::min<qsizetype>(154, row * candidates().size()));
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
    const QList<ChatMention> found = Mentions::candidates(*chatRoom, *user, QString());
    const auto mention =
        std::find_if(found.begin(), found.end(),
                     [&](const ChatMention& candidate) { return candidate.id == id; });
    if (mention == found.end())
        return;
    m_showMentions = false;
    Draft composed = draft();
    const qsizetype offset = Mentions::insert(composed, *mention, cursor());
    setDraft(composed);
    const int position = int(Mentions::utf16Offset(composed.text(), offset));
    m_selection = qMakePair(position, position);
    notify();
    emit caretRequested(position, true);
}

void ComposerViewModel::closeMentions() {
    m_showMentions = false;
    m_focused = false;
    notify();
}

// ---- Attachments ----

QString ComposerViewModel::attachmentName() const {
    const Draft composed = draft();
    return composed.attachment ? FileNames::shown(composed.attachment->name) : QString();
}

QString ComposerViewModel::attachmentExtension() const {
    return QFileInfo(attachmentName()).suffix().toUpper();
}

QString ComposerViewModel::attachmentSize() const {
    const Draft composed = draft();
    return composed.attachment ? PreviewRules::byteCount(composed.attachment->data.size())
                               : QString();
}

QString ComposerViewModel::attachmentExcerpt() const {
    const Draft composed = draft();
    return composed.attachment ? Attachments::textExcerpt(*composed.attachment).value_or(QString())
                               : QString();
}

void ComposerViewModel::removeAttachment() {
    Draft composed = draft();
    if (composed.busy())
        return;
    composed.attachment.reset();
    setDraft(composed);
}

void ComposerViewModel::readInto(AttachmentIntake::Loader load) {
    if (!store() || !m_chat)
        return;
    QPointer<ComposerViewModel> self = this;
    m_running.start([](QPointer<ComposerViewModel> self, QPointer<AppStore> store, QString key,
                       AttachmentIntake::Loader load) -> QCoro::Task<> {
        try {
            co_await AttachmentIntake::read(store, key, load);
        } catch (...) {
            if (self) {
                self->m_failure = errorDescription(std::current_exception());
                self->notify();
            }
        }
    }(self, store(), m_chat->key(), std::move(load)));
}

void ComposerViewModel::pickFile(const QUrl& file) {
    setPicker(QString());
    const QString path = file.toLocalFile();
    readInto([path]() { return Attachments::readFile(path, Attachments::maxBytes()); });
}

void ComposerViewModel::pickPhoto(const QUrl& file) {
    setPicker(QString());
    const QString path = file.toLocalFile();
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
    if (!canDrop())
        return false;
    m_running.start(
        AttachmentIntake::receive(store(), Attachments::providers(urls), m_chat->key(), false));
    return true;
}

bool ComposerViewModel::addReference(const TeamFile& file) {
    Draft composed = draft();
    if (std::any_of(composed.references.begin(), composed.references.end(),
                    [&](const TeamFile& known) { return known.id() == file.id(); }))
        return true;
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
    setPicker(QString());
    for (const QVariant& value : files) {
        const BrowserFile file = value.value<BrowserFile>();
        if (const TeamFile* team = file.teamFile()) {
            if (!addReference(*team))
                return;
        } else if (const WorkspaceFile* personal = file.workspaceFile()) {
            QPointer<AppStore> current = store();
            const WorkspaceFile picked = *personal;
            readInto([current, picked]() -> QCoro::Task<Attachment> {
                if (!current || !current->session())
                    throw TransportError::cancelled();
                QByteArray data = co_await current->api().data(*current->session(), picked);
                co_return Attachments::named(picked.name, std::move(data));
            });
        }
    }
}

QString ComposerViewModel::pickerTitle() const {
    return QStringLiteral("选入 ") + (m_chat ? m_chat->title() : QString());
}

QString ComposerViewModel::attachmentPreview() const {
    const Draft composed = draft();
    if (!composed.attachment)
        return {};
    if (composed.attachment->mime.startsWith(u"image/"))
        return QStringLiteral("image");
    if (!attachmentImage().isEmpty())
        return QStringLiteral("thumbnail");
    return attachmentExcerpt().isEmpty() ? QStringLiteral("symbol") : QStringLiteral("excerpt");
}

QUrl ComposerViewModel::attachmentImage() const {
    const Draft composed = draft();
    if (!composed.attachment)
        return {};
    if (!composed.attachment->mime.startsWith(u"image/"))
        return m_thumbnail && m_thumbnailOf == composed.attachment->id
                   ? QUrl::fromLocalFile(m_thumbnail->path())
                   : QUrl();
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
