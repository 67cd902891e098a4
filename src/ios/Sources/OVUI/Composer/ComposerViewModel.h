#pragma once

#include "Composer/AttachmentIntake.h"
#include "Composer/ComposerState.h"
#include "Composer/VoiceStatusViewModel.h"
#include "Conversation/Execution.h"
#include "Files/BrowserFile.h"
#include "Store/AppStore.h"
#include "Store/Draft.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"
#include "Voice/SpeechDraft.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class ChatViewModel;
class ChatRoom;

//! The composer under a chat screen's timeline: the draft's text, mentions, references and
//! attachment, the banners, the input row, the execution controls with the queue and stop, and
//! the one send operation that turns the draft into a message, supplement or queued message.
//! It keeps only view state; the draft lives in the store under the chat screen's key.
class ComposerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatViewModel* chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(
        bool accessibilitySize READ accessibilitySize WRITE setAccessibilitySize NOTIFY viewChanged)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY viewChanged)
    Q_PROPERTY(bool showMentions READ showMentions NOTIFY viewChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY viewChanged)
    Q_PROPERTY(ComposerChoice::Picker picker READ picker WRITE setPicker NOTIFY viewChanged)
    //! The read-failure alert's text; empty when none is shown.
    Q_PROPERTY(QString failure READ failure NOTIFY viewChanged)

    // Field and input row.
    Q_PROPERTY(QString text READ text NOTIFY fieldChanged)
    Q_PROPERTY(bool fieldEnabled READ messagePermission NOTIFY fieldChanged)
    Q_PROPERTY(int maxLines READ maxLines NOTIFY viewChanged)
    Q_PROPERTY(bool attachVisible READ attachVisible NOTIFY fieldChanged)
    Q_PROPERTY(bool toolsEnabled READ toolsEnabled NOTIFY fieldChanged)
    Q_PROPERTY(bool mentionVisible READ mentionVisible NOTIFY fieldChanged)
    Q_PROPERTY(QString sendText READ sendText NOTIFY fieldChanged)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY fieldChanged)
    Q_PROPERTY(bool dictating READ dictating NOTIFY fieldChanged)
    //! The microphone button may start a dictation.
    Q_PROPERTY(bool voiceEnabled READ voiceEnabled NOTIFY fieldChanged)
    Q_PROPERTY(bool meterVisible READ meterVisible NOTIFY fieldChanged)

    // Attach menu.
    Q_PROPERTY(bool queueOffered READ queueOffered NOTIFY fieldChanged)
    Q_PROPERTY(bool pasteEnabled READ pasteEnabled NOTIFY fieldChanged)
    Q_PROPERTY(QString pickerTitle READ pickerTitle NOTIFY viewChanged)

    // Panel parts, top to bottom.
    Q_PROPERTY(bool lockVisible READ lockVisible NOTIFY panelChanged)
    Q_PROPERTY(QString lockText READ lockText NOTIFY panelChanged)
    Q_PROPERTY(QList<DraftReference> references READ references NOTIFY panelChanged)
    Q_PROPERTY(bool referencesEnabled READ referencesEnabled NOTIFY panelChanged)
    Q_PROPERTY(bool attachmentVisible READ attachmentVisible NOTIFY panelChanged)
    Q_PROPERTY(QString attachmentName READ attachmentName NOTIFY panelChanged)
    Q_PROPERTY(QString attachmentExtension READ attachmentExtension NOTIFY panelChanged)
    Q_PROPERTY(QString attachmentSize READ attachmentSize NOTIFY panelChanged)
    Q_PROPERTY(ComposerChoice::Preview attachmentPreview READ attachmentPreview NOTIFY panelChanged)
    Q_PROPERTY(QString attachmentExcerpt READ attachmentExcerpt NOTIFY panelChanged)
    //! A local copy of the attachment for its image or first page; empty when none.
    Q_PROPERTY(QUrl attachmentImage READ attachmentImage NOTIFY panelChanged)
    Q_PROPERTY(bool previewEnabled READ previewEnabled NOTIFY panelChanged)
    Q_PROPERTY(bool removeEnabled READ removeEnabled NOTIFY panelChanged)
    Q_PROPERTY(bool readingVisible READ readingVisible NOTIFY panelChanged)
    Q_PROPERTY(bool uploadVisible READ uploadVisible NOTIFY panelChanged)
    Q_PROPERTY(int uploadPercent READ uploadPercent NOTIFY panelChanged)
    Q_PROPERTY(QString uploadText READ uploadText NOTIFY panelChanged)
    Q_PROPERTY(bool changedTargetVisible READ changedTargetVisible NOTIFY panelChanged)
    Q_PROPERTY(QString failureLine READ failureLine NOTIFY panelChanged)
    Q_PROPERTY(QString contextEvent READ contextEvent NOTIFY panelChanged)
    Q_PROPERTY(QString contextText READ contextText NOTIFY panelChanged)
    Q_PROPERTY(bool contextCancelEnabled READ contextCancelEnabled NOTIFY panelChanged)
    Q_PROPERTY(QString mentionChip READ mentionChip NOTIFY panelChanged)
    Q_PROPERTY(bool pickerVisible READ pickerVisible NOTIFY pickerChanged)
    Q_PROPERTY(QString pickerQuery READ pickerQuery NOTIFY pickerChanged)
    Q_PROPERTY(QList<MentionCandidate> candidates READ candidates NOTIFY pickerChanged)
    Q_PROPERTY(int candidatesHeight READ candidatesHeight NOTIFY pickerChanged)

    // Execution controls and queue.
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY controlsChanged)
    //! The status text's colour token.
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY controlsChanged)
    //! The stop button (one) or the several-targets stop menu.
    Q_PROPERTY(QList<StopTarget> stops READ stops NOTIFY controlsChanged)
    Q_PROPERTY(bool stopMenu READ stopMenu NOTIFY controlsChanged)
    Q_PROPERTY(bool stopEnabled READ stopEnabled NOTIFY controlsChanged)
    //! Empty when the target menu is not offered.
    Q_PROPERTY(QList<TargetChoice> targetChoices READ targetChoices NOTIFY controlsChanged)
    Q_PROPERTY(bool queueToggleVisible READ queueToggleVisible NOTIFY controlsChanged)
    Q_PROPERTY(QString queueToggleText READ queueToggleText NOTIFY controlsChanged)
    Q_PROPERTY(bool queueToggleWarning READ queueToggleWarning NOTIFY controlsChanged)
    Q_PROPERTY(bool showQueue READ showQueue NOTIFY controlsChanged)
    Q_PROPERTY(bool queueInline READ queueInline NOTIFY controlsChanged)
    Q_PROPERTY(bool queueSheet READ queueSheet NOTIFY controlsChanged)
    Q_PROPERTY(QList<QueuedMessageRow> queueRows READ queueRows NOTIFY controlsChanged)
    Q_PROPERTY(bool queueBusy READ queueBusy NOTIFY controlsChanged)
    Q_PROPERTY(bool queueSendEnabled READ queueSendEnabled NOTIFY controlsChanged)
    //! -1 for no limit.
    Q_PROPERTY(int queueHeight READ queueHeight NOTIFY controlsChanged)

public:
    explicit ComposerViewModel(QObject* parent = nullptr);
    ~ComposerViewModel() override;

    ChatViewModel* chat() const { return m_chat; }
    void setChat(ChatViewModel* chat);
    bool accessibilitySize() const { return m_state.view.accessibilitySize; }
    void setAccessibilitySize(bool accessibilitySize);
    bool focused() const { return m_state.view.focused; }
    void setFocused(bool focused);
    bool showMentions() const { return m_state.view.showMentions; }
    bool expanded() const { return m_state.view.expanded; }
    ComposerChoice::Picker picker() const { return m_state.view.picker; }
    void setPicker(ComposerChoice::Picker picker);
    QString failure() const { return m_state.view.failure; }
    int maxLines() const { return m_state.view.maxLines; }
    QString pickerTitle() const { return m_state.view.pickerTitle; }

    QString text() const { return m_state.field.text; }
    bool attachVisible() const { return m_state.field.attachVisible; }
    bool toolsEnabled() const { return m_state.field.toolsEnabled; }
    bool mentionVisible() const { return m_state.field.mentionVisible; }
    QString sendText() const { return m_state.field.sendText; }
    bool sendEnabled() const { return m_state.field.sendEnabled; }
    bool dictating() const { return m_state.field.dictating; }
    bool voiceEnabled() const { return m_state.field.voiceEnabled; }
    bool meterVisible() const { return m_state.field.meterVisible; }
    bool queueOffered() const { return m_state.field.queueOffered; }
    bool pasteEnabled() const { return m_state.field.pasteEnabled; }
    //! A recording of this screen's room and thread is running.
    bool canSendVoice() const;

    bool lockVisible() const { return m_state.panel.lockVisible; }
    QString lockText() const { return m_state.panel.lockText; }
    QList<DraftReference> references() const { return m_state.panel.references; }
    bool referencesEnabled() const { return m_state.panel.referencesEnabled; }
    bool attachmentVisible() const { return m_state.panel.attachmentVisible; }
    QString attachmentName() const { return m_state.panel.attachmentName; }
    QString attachmentExtension() const { return m_state.panel.attachmentExtension; }
    QString attachmentSize() const { return m_state.panel.attachmentSize; }
    ComposerChoice::Preview attachmentPreview() const { return m_state.panel.attachmentPreview; }
    QString attachmentExcerpt() const { return m_state.panel.attachmentExcerpt; }
    QUrl attachmentImage() const { return m_state.panel.attachmentImage; }
    bool previewEnabled() const { return m_state.panel.referencesEnabled; }
    bool removeEnabled() const { return m_state.panel.removeEnabled; }
    bool readingVisible() const { return m_state.panel.readingVisible; }
    bool uploadVisible() const { return m_state.panel.uploadVisible; }
    int uploadPercent() const { return m_state.panel.uploadPercent; }
    QString uploadText() const { return m_state.panel.uploadText; }
    bool changedTargetVisible() const { return m_state.panel.changedTargetVisible; }
    QString failureLine() const { return m_state.panel.failureLine; }
    QString contextEvent() const { return m_state.panel.contextEvent; }
    QString contextText() const { return m_state.panel.contextText; }
    bool contextCancelEnabled() const { return m_state.panel.contextCancelEnabled; }
    QString mentionChip() const { return m_state.panel.mentionChip; }

    bool pickerVisible() const { return m_state.picker.visible; }
    QString pickerQuery() const { return m_state.picker.query; }
    QList<MentionCandidate> candidates() const { return m_state.picker.candidates; }
    int candidatesHeight() const { return m_state.picker.candidatesHeight; }

    bool controlsVisible() const { return m_state.controls.controlsVisible; }
    QString statusText() const { return m_state.controls.statusText; }
    QString statusColor() const { return m_state.controls.statusColor; }
    QList<StopTarget> stops() const { return m_state.controls.stops; }
    bool stopMenu() const { return m_state.controls.stopMenu; }
    bool stopEnabled() const { return m_state.controls.stopEnabled; }
    QList<TargetChoice> targetChoices() const { return m_state.controls.targetChoices; }
    bool queueToggleVisible() const { return m_state.controls.queueToggleVisible; }
    QString queueToggleText() const { return m_state.controls.queueToggleText; }
    bool queueToggleWarning() const { return m_state.controls.queueToggleWarning; }
    bool showQueue() const { return m_state.controls.showQueue; }
    bool queueInline() const { return m_state.controls.queueInline; }
    bool queueSheet() const { return m_state.controls.queueSheet; }
    QList<QueuedMessageRow> queueRows() const { return m_state.controls.queueRows; }
    bool queueBusy() const { return m_state.controls.queueBusy; }
    bool queueSendEnabled() const { return m_state.controls.queueSendEnabled; }
    int queueHeight() const { return m_state.controls.queueHeight; }

    //! How many times the state was derived: once per change of what the composer reads.
    quint64 derivations() const { return m_derivations; }

    // ---- Decisions the view and the tests read ----
    //! The running execution the draft addresses.
    std::optional<Execution> selectedRun() const { return m_selected; }
    SendRoute route() const { return m_route; }
    bool changedTarget() const;
    //! Whether the account may post the current route's event type (or a message, for a failed
    //! queueing), and whether it may post at all.
    bool routePermission() const;
    bool messagePermission() const;
    //! The caret in characters, none without a usable one.
    std::optional<qsizetype> cursor() const;
    std::optional<Execution> queueTarget() const { return queueAction(); }

    //! Sends, supplements or queues the draft as the caller showed it.
    QCoro::Task<> send(SendRoute route, std::optional<Execution> queue);

    // ---- Actions of the view ----
    //! The mention colour of the picker's names under a colour scheme.
    Q_INVOKABLE QColor mentionColor(int scheme) const;
    Q_INVOKABLE void setText(const QString& text);
    Q_INVOKABLE void setSelection(int start, int end);
    Q_INVOKABLE void sendDraft();
    Q_INVOKABLE void enqueue();
    Q_INVOKABLE void toggleMentions();
    Q_INVOKABLE void chooseMention(const QString& id);
    Q_INVOKABLE void closeMentions();
    Q_INVOKABLE void clearMention();
    Q_INVOKABLE void cancelContext();
    Q_INVOKABLE void reconfirmTarget();
    Q_INVOKABLE void removeReference(const QString& id);
    Q_INVOKABLE QVariant referenceFile(const QString& id) const;
    Q_INVOKABLE void removeAttachment();
    Q_INVOKABLE void pasteImage();
    //! Dropped URLs; false when the drop is refused.
    Q_INVOKABLE bool drop(const QList<QUrl>& urls);
    Q_INVOKABLE bool canDrop() const;
    Q_INVOKABLE void pickFile(const QUrl& file);
    Q_INVOKABLE void pickPhoto(const QUrl& file);
    Q_INVOKABLE void dismissFailure();
    //! Files chosen in the file browser: team files become references, a personal file the
    //! attachment.
    Q_INVOKABLE void addReferences(const QVariantList& files);
    //! The transcript into the draft; with a send request ("route" and "transaction" of the
    //! recorder), sends it when the screen and the route still fit.
    Q_INVOKABLE void applyDictation(const QString& text);
    void applyDictation(const QString& text,
                        const std::optional<SpeechDraft::SendRequest>& request);
    //! The dictation bar hands its transcripts, with their send requests, to this composer.
    Q_INVOKABLE void takeDictation(VoiceStatusViewModel* status);
    Q_INVOKABLE void chooseTarget(const QString& agent);
    Q_INVOKABLE void requestStop(const QString& agent, const QString& run);
    Q_INVOKABLE void toggleQueue();
    Q_INVOKABLE void closeQueue();
    Q_INVOKABLE void expandQueued(const QString& id);
    Q_INVOKABLE void sendQueued(const QString& id);
    Q_INVOKABLE void removeQueued(const QString& id);

    //! One team file added to the draft's references within the limits; false with the alert.
    bool addReference(const TeamFile& file);

signals:
    void chatChanged();
    void viewChanged();
    void fieldChanged();
    void panelChanged();
    void pickerChanged();
    void controlsChanged();
    //! The field puts its caret at this UTF-16 position and takes focus when asked.
    void caretRequested(int position, bool focus);

private:
    AppStore* store() const;
    const Draft& draft() const { return m_draft; }
    void setDraft(const Draft& draft);
    const ChatRoom* room() const;
    QString roomID() const;
    std::optional<QString> userID() const;
    bool sending() const;
    bool hasContent(const Draft& draft) const;
    bool dictationReady() const;
    bool dictationRunning() const;
    SpeechDraft::Phase dictation() const;
    std::optional<Execution> queueAction() const;
    QList<QueuedMessage> queue() const;
    int failedQueued() const;
    std::optional<QueuedMessage> queued(const QString& id) const;
    QString displayName(const QString& user) const;
    std::optional<Execution> activeExecution(const QString& agent, const QString& run) const;
    void readInto(AttachmentIntake::Loader load);
    //! True while the attempt's session, draft and screen still hold after a wait.
    bool attemptHolds(const QUuid& session, const QString& key, const QString& transaction) const;
    bool screenHolds(const QString& key) const;
    QCoro::Task<> finishSend(QUuid session, QString key, Draft copy, SendRoute route,
                             bool delivered);
    void watchStore();
    //! Derives the state again and announces the groups that changed.
    void notify();
    ComposerState::View deriveView() const;
    ComposerState::Field deriveField() const;
    ComposerState::Panel derivePanel();
    ComposerState::Picker derivePicker() const;
    ComposerState::Controls deriveControls() const;
    QString contextTextOf() const;
    ComposerChoice::Preview attachmentPreviewOf(const QUrl& image, const QString& excerpt) const;
    QUrl attachmentImageOf();
    QList<MentionCandidate> candidatesOf(const QString& query) const;
    QString statusTextOf() const;
    QList<StopTarget> stopsOf(bool menu) const;
    bool stopMenuOf() const;
    QList<TargetChoice> targetChoicesOf() const;
    QString queueToggleTextOf(const QList<QueuedMessage>& messages) const;
    QList<QueuedMessageRow> queueRowsOf(const QList<QueuedMessage>& messages) const;
    int queueHeightOf(const QList<QueuedMessage>& messages) const;
    bool queueSendAllowed() const;

    QPointer<ChatViewModel> m_chat;
    ComposerState m_state;
    quint64 m_derivations = 0;
    //! The inputs of the last derivation, read by its groups and by the actions.
    Draft m_draft;
    std::optional<Execution> m_selected;
    SendRoute m_route = SendRoute::message();
    StoreSignals m_storeSignals;
    QList<QMetaObject::Connection> m_chatSignals;
    bool m_accessibilitySize = false;
    bool m_focused = false;
    bool m_showMentions = false;
    bool m_showQueue = false;
    ComposerChoice::Picker m_picker = ComposerChoice::Picker::NoPicker;
    std::optional<QString> m_failure;
    std::optional<QPair<int, int>> m_selection;
    std::optional<QString> m_expandedQueued;
    //! The attachment's local copy for its chip, kept while that attachment is the draft's.
    std::shared_ptr<FileDownload> m_chipCopy;
    QUuid m_chipCopyOf;
    //! A document's thumbnail, made once per attachment.
    std::shared_ptr<FileDownload> m_thumbnail;
    QUuid m_thumbnailOf;
    //! Pastes, reads, sends and stops started here.
    RunningTasks m_running;
    void updateThumbnail();
};
