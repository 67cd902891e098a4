#pragma once

#include "Composer/AttachmentIntake.h"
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
    Q_PROPERTY(bool accessibilitySize MEMBER m_accessibilitySize NOTIFY changed)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY changed)
    Q_PROPERTY(bool showMentions READ showMentions NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    //! "", "workspace", "file" or "photo": the picker the attach button presents.
    Q_PROPERTY(QString picker READ picker WRITE setPicker NOTIFY changed)
    //! The read-failure alert's text; empty when none is shown.
    Q_PROPERTY(QString failure READ failure NOTIFY changed)

    // Field and input row.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool fieldEnabled READ messagePermission NOTIFY changed)
    Q_PROPERTY(int maxLines READ maxLines NOTIFY changed)
    Q_PROPERTY(bool attachVisible READ attachVisible NOTIFY changed)
    Q_PROPERTY(bool toolsEnabled READ toolsEnabled NOTIFY changed)
    Q_PROPERTY(bool mentionVisible READ mentionVisible NOTIFY changed)
    Q_PROPERTY(QString sendText READ sendText NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(bool dictating READ dictating NOTIFY changed)
    //! The microphone button may start a dictation.
    Q_PROPERTY(bool voiceEnabled READ voiceEnabled NOTIFY changed)
    Q_PROPERTY(bool meterVisible READ meterVisible NOTIFY changed)

    // Attach menu.
    Q_PROPERTY(bool queueOffered READ queueOffered NOTIFY changed)
    Q_PROPERTY(bool pasteEnabled READ pasteEnabled NOTIFY changed)
    Q_PROPERTY(QString pickerTitle READ pickerTitle NOTIFY changed)

    // Panel parts, top to bottom.
    Q_PROPERTY(bool lockVisible READ lockVisible NOTIFY changed)
    Q_PROPERTY(QString lockText READ lockText NOTIFY changed)
    //! Maps of id, text, label ("预览引用 …") and removeLabel.
    Q_PROPERTY(QVariantList references READ references NOTIFY changed)
    Q_PROPERTY(bool referencesEnabled READ referencesEnabled NOTIFY changed)
    Q_PROPERTY(bool attachmentVisible READ attachmentVisible NOTIFY changed)
    Q_PROPERTY(QString attachmentName READ attachmentName NOTIFY changed)
    Q_PROPERTY(QString attachmentExtension READ attachmentExtension NOTIFY changed)
    Q_PROPERTY(QString attachmentSize READ attachmentSize NOTIFY changed)
    //! "image", "thumbnail", "excerpt" or "symbol": what the chip's preview box shows.
    Q_PROPERTY(QString attachmentPreview READ attachmentPreview NOTIFY changed)
    Q_PROPERTY(QString attachmentExcerpt READ attachmentExcerpt NOTIFY changed)
    //! A local copy of the attachment for its image or first page; empty when none.
    Q_PROPERTY(QUrl attachmentImage READ attachmentImage NOTIFY changed)
    Q_PROPERTY(bool previewEnabled READ previewEnabled NOTIFY changed)
    Q_PROPERTY(bool removeEnabled READ removeEnabled NOTIFY changed)
    Q_PROPERTY(bool readingVisible READ readingVisible NOTIFY changed)
    Q_PROPERTY(bool uploadVisible READ uploadVisible NOTIFY changed)
    Q_PROPERTY(int uploadPercent READ uploadPercent NOTIFY changed)
    Q_PROPERTY(QString uploadText READ uploadText NOTIFY changed)
    Q_PROPERTY(bool changedTargetVisible READ changedTargetVisible NOTIFY changed)
    Q_PROPERTY(QString failureLine READ failureLine NOTIFY changed)
    Q_PROPERTY(QString contextEvent READ contextEvent NOTIFY changed)
    Q_PROPERTY(QString contextText READ contextText NOTIFY changed)
    Q_PROPERTY(bool contextCancelEnabled READ contextCancelEnabled NOTIFY changed)
    Q_PROPERTY(QString mentionChip READ mentionChip NOTIFY changed)
    Q_PROPERTY(bool pickerVisible READ pickerVisible NOTIFY changed)
    Q_PROPERTY(QString pickerQuery READ pickerQuery NOTIFY changed)
    //! Maps of id, name ("@" and the name), token (empty when it repeats the name) and label.
    Q_PROPERTY(QVariantList candidates READ candidates NOTIFY changed)
    Q_PROPERTY(int candidatesHeight READ candidatesHeight NOTIFY changed)

    // Execution controls and queue.
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    //! The status text's colour token.
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY changed)
    //! Maps of agent, run and title: the stop button (one) or the several-targets stop menu.
    Q_PROPERTY(QVariantList stops READ stops NOTIFY changed)
    Q_PROPERTY(bool stopMenu READ stopMenu NOTIFY changed)
    Q_PROPERTY(bool stopEnabled READ stopEnabled NOTIFY changed)
    //! Maps of id and title of the target menu "选择执行中的 Agent"; empty when not offered.
    Q_PROPERTY(QVariantList targetChoices READ targetChoices NOTIFY changed)
    Q_PROPERTY(bool queueToggleVisible READ queueToggleVisible NOTIFY changed)
    Q_PROPERTY(QString queueToggleText READ queueToggleText NOTIFY changed)
    Q_PROPERTY(bool queueToggleWarning READ queueToggleWarning NOTIFY changed)
    Q_PROPERTY(bool showQueue READ showQueue NOTIFY changed)
    Q_PROPERTY(bool queueInline READ queueInline NOTIFY changed)
    Q_PROPERTY(bool queueSheet READ queueSheet NOTIFY changed)
    //! Maps of id, text, file, state, stateColor, sendText, sendLabel, removeLabel, expanded.
    Q_PROPERTY(QVariantList queueRows READ queueRows NOTIFY changed)
    Q_PROPERTY(bool queueBusy READ queueBusy NOTIFY changed)
    Q_PROPERTY(bool queueSendEnabled READ queueSendEnabled NOTIFY changed)
    //! -1 for no limit.
    Q_PROPERTY(int queueHeight READ queueHeight NOTIFY changed)

public:
    explicit ComposerViewModel(QObject* parent = nullptr);
    ~ComposerViewModel() override;

    ChatViewModel* chat() const { return m_chat; }
    void setChat(ChatViewModel* chat);
    bool focused() const { return m_focused; }
    void setFocused(bool focused);
    bool showMentions() const { return m_showMentions; }
    bool expanded() const { return m_focused || m_showMentions; }
    QString picker() const { return m_picker; }
    void setPicker(const QString& picker);
    QString failure() const { return m_failure.value_or(QString()); }

    QString text() const;
    int maxLines() const { return m_focused ? (m_accessibilitySize ? 3 : 6) : 1; }
    bool attachVisible() const;
    bool toolsEnabled() const;
    bool mentionVisible() const;
    QString sendText() const;
    bool sendEnabled() const;
    bool dictating() const;
    bool voiceEnabled() const;
    //! A recording of this screen's room and thread is running.
    bool canSendVoice() const;
    bool meterVisible() const;
    bool queueOffered() const { return queueAction().has_value(); }
    bool pasteEnabled() const { return !draft().attachment; }
    QString pickerTitle() const;

    bool lockVisible() const;
    QString lockText() const;
    QVariantList references() const;
    bool referencesEnabled() const;
    bool attachmentVisible() const { return draft().attachment.has_value(); }
    QString attachmentName() const;
    QString attachmentExtension() const;
    QString attachmentSize() const;
    QString attachmentPreview() const;
    QString attachmentExcerpt() const;
    QUrl attachmentImage() const;
    bool previewEnabled() const { return referencesEnabled(); }
    bool removeEnabled() const { return !draft().busy(); }
    bool readingVisible() const { return draft().reading.has_value(); }
    bool uploadVisible() const { return !readingVisible() && draft().uploadPercent.has_value(); }
    int uploadPercent() const { return draft().uploadPercent.value_or(0); }
    QString uploadText() const;
    bool changedTargetVisible() const { return changedTarget(); }
    QString failureLine() const;
    QString contextEvent() const;
    QString contextText() const;
    bool contextCancelEnabled() const { return !sending(); }
    QString mentionChip() const;
    bool pickerVisible() const;
    QString pickerQuery() const;
    QVariantList candidates() const;
    int candidatesHeight() const;

    bool controlsVisible() const;
    QString statusText() const;
    QString statusColor() const;
    QVariantList stops() const;
    bool stopMenu() const;
    bool stopEnabled() const { return !sending(); }
    QVariantList targetChoices() const;
    bool queueToggleVisible() const { return !queue().isEmpty(); }
    QString queueToggleText() const;
    bool queueToggleWarning() const { return failedQueued() > 0; }
    bool showQueue() const { return m_showQueue; }
    bool queueInline() const { return m_showQueue && !m_accessibilitySize && !queue().isEmpty(); }
    bool queueSheet() const { return m_showQueue && m_accessibilitySize && !queue().isEmpty(); }
    QVariantList queueRows() const;
    bool queueBusy() const { return sending(); }
    bool queueSendEnabled() const;
    int queueHeight() const;

    // ---- Decisions the view and the tests read ----
    //! The running execution the draft addresses.
    std::optional<Execution> selectedRun() const;
    SendRoute route() const;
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
    void changed();
    //! The field puts its caret at this UTF-16 position and takes focus when asked.
    void caretRequested(int position, bool focus);

private:
    AppStore* store() const;
    Draft draft() const;
    void setDraft(const Draft& draft);
    const ChatRoom* room() const;
    QString roomID() const;
    std::optional<QString> userID() const;
    bool sending() const;
    bool hasContent(const Draft& draft) const;
    bool dictationReady() const;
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
    void notify();

    QPointer<ChatViewModel> m_chat;
    StoreSignals m_storeSignals;
    QMetaObject::Connection m_chatSignal;
    QMetaObject::Connection m_voiceSignal;
    bool m_accessibilitySize = false;
    bool m_focused = false;
    bool m_showMentions = false;
    bool m_showQueue = false;
    QString m_picker;
    std::optional<QString> m_failure;
    std::optional<QPair<int, int>> m_selection;
    std::optional<QString> m_expandedQueued;
    //! The attachment's local copy for its chip, kept while that attachment is the draft's.
    mutable std::shared_ptr<FileDownload> m_chipCopy;
    mutable QUuid m_chipCopyOf;
    //! A document's thumbnail, made once per attachment.
    std::shared_ptr<FileDownload> m_thumbnail;
    QUuid m_thumbnailOf;
    //! Pastes, reads, sends and stops started here.
    RunningTasks m_running;
    void updateThumbnail();
};
