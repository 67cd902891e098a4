#pragma once

#include "Chat/ChatState.h"
#include "Chat/ManagerChatContext.h"
#include "Chat/TimelineCache.h"
#include "Chat/TimelineModel.h"
#include "Conversation/ConversationRow.h"
#include "Conversation/Execution.h"
#include "Files/RoomImages.h"
#include "Messages/CardStates.h"
#include "Runs/RunViewState.h"
#include "Store/AppStore.h"
#include "Store/ReadPosition.h"
#include "Store/Route.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"
#include "Voice/SpeechInput.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stop_token>

class AppStore;
class Draft;

//! The chat screen of one room or thread: its state, the timeline rows, the banners and bars it
//! shows, and the opening, receipts, paging, jumps, read status, room context and retraction it
//! runs. The view lays out what this hands it and reports taps and scrolling back.
class ChatViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    //! The room route's index on the store's path; the destination is copied from it once.
    Q_PROPERTY(int pathIndex READ pathIndex WRITE setPathIndex NOTIFY storeChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY screenChanged)
    Q_PROPERTY(TimelineModel* timeline READ timeline CONSTANT)
    Q_PROPERTY(QString roomID READ roomID NOTIFY storeChanged)
    Q_PROPERTY(QString key READ key NOTIFY screenChanged)
    Q_PROPERTY(QString thread READ threadText NOTIFY screenChanged)
    Q_PROPERTY(QString title READ title NOTIFY screenChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY screenChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY screenChanged)
    Q_PROPERTY(QString roomError READ roomErrorText NOTIFY bannersChanged)
    Q_PROPERTY(bool syncFailing READ syncFailing NOTIFY bannersChanged)
    Q_PROPERTY(QDateTime syncLimitedUntil READ syncLimitedUntil NOTIFY bannersChanged)
    Q_PROPERTY(bool errorVisible READ errorVisible NOTIFY bannersChanged)
    Q_PROPERTY(bool readBannerVisible READ readBannerVisible NOTIFY bannersChanged)
    Q_PROPERTY(bool readRetryEnabled READ readRetryEnabled NOTIFY bannersChanged)
    Q_PROPERTY(bool connectingVisible READ connectingVisible NOTIFY bannersChanged)
    Q_PROPERTY(bool encrypted READ encrypted NOTIFY screenChanged)
    Q_PROPERTY(ChatChoice::BottomSlot bottomSlot READ bottomSlot NOTIFY screenChanged)
    Q_PROPERTY(bool leaveThreadVisible READ leaveThreadVisible NOTIFY screenChanged)
    Q_PROPERTY(bool returnVisible READ returnVisible NOTIFY bannersChanged)
    Q_PROPERTY(QString returnText READ returnText NOTIFY bannersChanged)
    Q_PROPERTY(ChatChoice::HistoryHeader historyHeader READ historyHeader NOTIFY bannersChanged)
    Q_PROPERTY(QString timelineValue READ timelineValue NOTIFY positionChanged)
    Q_PROPERTY(bool following READ following NOTIFY positionChanged)
    Q_PROPERTY(bool locating READ locating NOTIFY positionChanged)
    Q_PROPERTY(bool loadingHistory READ loadingHistory NOTIFY positionChanged)
    Q_PROPERTY(bool toolsVisible READ toolsVisible NOTIFY screenChanged)
    Q_PROPERTY(bool searchEnabled READ searchEnabled NOTIFY screenChanged)
    Q_PROPERTY(bool searching READ searching WRITE setSearching NOTIFY screenChanged)
    Q_PROPERTY(bool readingVisible READ readingVisible NOTIFY screenChanged)
    Q_PROPERTY(QList<ReadStatusLine> readingLines READ readingLines NOTIFY sheetsChanged)
    Q_PROPERTY(bool retractVisible READ retractVisible NOTIFY screenChanged)
    Q_PROPERTY(bool contextVisible READ contextVisible NOTIFY screenChanged)
    Q_PROPERTY(QList<ContextMember> contextMembers READ contextMembers NOTIFY sheetsChanged)
    Q_PROPERTY(QList<ContextTask> contextTasks READ contextTasks NOTIFY sheetsChanged)
    Q_PROPERTY(QList<ContextActivity> contextActivity READ contextActivity NOTIFY sheetsChanged)
    //! Every file the conversation carries, in row order.
    Q_PROPERTY(QList<BrowserFile> contextFiles READ contextFiles NOTIFY sheetsChanged)
    //! The conversation holds two images or more: the files start with the room's gallery.
    Q_PROPERTY(bool contextGallery READ contextGallery NOTIFY sheetsChanged)
    //! The dashboard sign-in the gallery was started under; a new one starts it afresh.
    Q_PROPERTY(QString contextGalleryKey READ contextGalleryKey NOTIFY sheetsChanged)
    Q_PROPERTY(bool assistant READ isAssistant NOTIFY screenChanged)
    //! The member card of a tapped mention: name and user id, empty when closed.
    Q_PROPERTY(QString memberName READ memberName NOTIFY screenChanged)
    Q_PROPERTY(QString memberID READ memberID NOTIFY screenChanged)
    //! The row of the message the draft replies to; empty without a reply.
    Q_PROPERTY(QString replyRow READ replyRow NOTIFY draftChanged)
    //! The row whose bubble the member card points at.
    Q_PROPERTY(QString memberRow READ memberRow NOTIFY screenChanged)
    //! A squad deployment request was sent from this screen (written by the squad menu of the
    //! default Manager's chat); the notice under the sync banner shows while it holds.
    Q_PROPERTY(bool squadSent READ squadSent WRITE setSquadSent NOTIFY screenChanged)
    //! The person's text size is one of the accessibility sizes.
    Q_PROPERTY(bool accessibilitySize READ accessibilitySize WRITE setAccessibilitySize NOTIFY
                   screenChanged)
    //! The web link shown in the in-app preview; empty when closed.
    Q_PROPERTY(QString webLink READ webLink NOTIFY screenChanged)
    //! The state of the screen's run views and decision cards, handed to every bubble.
    Q_PROPERTY(RunViewState* runState READ runState CONSTANT)
    Q_PROPERTY(CardStates* cardStates READ cardStates CONSTANT)
    //! The secure credential card under a Manager message, a view of the tools above this screen.
    Q_PROPERTY(QQmlComponent* secureInputSlot MEMBER m_secureInputSlot NOTIFY slotsChanged)
    //! The screen's one voice recorder.
    Q_PROPERTY(SpeechInput* voice READ voice CONSTANT)

public:
    //! Where a jump puts its row in the viewport.
    enum class Placement { Bottom, Top, Centre };
    Q_ENUM(Placement)

    explicit ChatViewModel(QObject* parent = nullptr);
    ~ChatViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    int pathIndex() const { return m_pathIndex; }
    void setPathIndex(int index);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    TimelineModel* timeline() { return &m_timeline; }
    const RoomDestination& destination() const { return m_destination; }
    QString roomID() const { return m_destination.id; }
    QString key() const;
    const std::optional<QString>& thread() const { return m_thread; }
    QString threadText() const { return m_thread.value_or(QString()); }
    QString title() const { return m_destination.name; }
    QString subtitle() const { return m_state.screen.subtitle; }
    bool ready() const { return m_ready; }
    const std::optional<QString>& roomError() const { return m_roomError; }
    QString roomErrorText() const { return m_roomError.value_or(QString()); }
    bool syncFailing() const { return m_state.banners.syncFailing; }
    QDateTime syncLimitedUntil() const { return m_state.banners.syncLimitedUntil; }
    Q_INVOKABLE void retrySync();
    bool errorVisible() const { return m_state.banners.errorVisible; }
    bool readBannerVisible() const { return m_state.banners.readBannerVisible; }
    bool readRetryEnabled() const { return !m_marking; }
    bool connectingVisible() const { return m_state.banners.connectingVisible; }
    bool encrypted() const { return m_state.screen.encrypted; }
    ChatChoice::BottomSlot bottomSlot() const { return m_state.screen.bottomSlot; }
    bool leaveThreadVisible() const { return m_thread && !m_searching; }
    bool returnVisible() const { return m_state.banners.returnVisible; }
    QString returnText() const { return m_state.banners.returnText; }
    ChatChoice::HistoryHeader historyHeader() const { return m_state.banners.historyHeader; }
    QString timelineValue() const { return m_state.position.timelineValue; }
    bool following() const { return m_following; }
    bool newMessages() const { return m_newMessages; }
    bool locating() const { return m_locating; }
    bool loadingHistory() const { return m_loadingHistory; }
    const ReadPosition& readPosition() const { return m_readPosition; }
    const std::optional<QString>& scrollTarget() const { return m_scrollTarget; }
    const std::optional<QString>& highlighted() const { return m_highlighted; }
    const std::optional<QString>& failedRead() const { return m_failedRead; }
    bool toolsVisible() const { return m_state.screen.toolsVisible; }
    bool searchEnabled() const { return m_state.screen.searchEnabled; }
    bool searching() const { return m_searching; }
    //! The Manager chat's context for its secure-input cards, none while the search is open. A
    //! thread opened on a request leads with the request's own message: it shows the same card.
    std::optional<ManagerChatContext> secureInputContext() const;
    void setSearching(bool searching);
    bool readingVisible() const { return m_reading.has_value(); }
    QList<ReadStatusLine> readingLines() const { return m_state.sheets.readingLines; }
    bool retractVisible() const { return m_retract.has_value(); }
    bool contextVisible() const { return m_context; }
    //! The context sheet's lists, derived while it is open.
    QList<ContextMember> contextMembers() const { return m_state.sheets.contextMembers; }
    QList<ContextTask> contextTasks() const { return m_state.sheets.contextTasks; }
    QList<ContextActivity> contextActivity() const { return m_state.sheets.contextActivity; }
    QList<BrowserFile> contextFiles() const { return m_state.sheets.contextFiles; }
    bool contextGallery() const { return m_state.sheets.contextGallery; }
    QString contextGalleryKey() const { return m_state.sheets.contextGalleryKey; }
    QString memberName() const { return m_member ? m_member->name : QString(); }
    QString memberID() const { return m_member ? m_member->id : QString(); }
    QString memberRow() const { return m_member ? m_memberRow : QString(); }
    bool squadSent() const { return m_squadSent; }
    void setSquadSent(bool sent);
    SpeechInput* voice() const { return m_voice; }
    RunViewState* runState() const { return m_runState; }
    CardStates* cardStates() const { return m_cardStates; }
    QString webLink() const { return m_webLink; }

    //! Nothing covers the timeline (no sheet, search or confirmation).
    bool timelineCovered() const;
    bool isAssistant() const { return m_state.screen.assistant; }
    bool accessibilitySize() const { return m_accessibilitySize; }
    void setAccessibilitySize(bool accessibilitySize);
    //! How many times the screen's state or rows were derived: once per change of what it reads,
    //! never for another screen's draft.
    quint64 derivations() const { return m_derivations; }
    //! This screen's room route is the last one of the path.
    bool inFront() const;
    //! The receipt may be sent now: every condition of marking read holds.
    bool canAcknowledge() const;
    bool canPageBack() const;

    void setRoomError(std::optional<QString> error);
    //! Where the timeline scrolls next: an event or row id, or "bottom" for its end.
    void setScrollTarget(std::optional<QString> target);

    //! The running execution the composer addresses: the draft's one target, the reply's or
    //! the thread's run, or the lone run of a room where one may be addressed without a mention.
    std::optional<Execution> selectedRun() const;
    //! The draft under this screen's key, a fresh one when the store has none.
    Draft draft() const;
    //! The person's edit of the draft: a changed draft is a new message, with a new transaction
    //! and no failure.
    void setDraft(const Draft& draft);

    //! Opens the room: state, reading position, first versions of edits, then the jump.
    QCoro::Task<> prepare();
    Q_INVOKABLE void open();
    Q_INVOKABLE void acknowledge();
    //! Pages older history in at the top.
    Q_INVOKABLE void pageBack(bool retry);
    //! Shows the row of an event, paging back until it is loaded. A newer jump cancels an older
    //! one, whose outcome is then dropped.
    QCoro::Task<> locate(QString event);
    Q_INVOKABLE void jumpTo(const QString& event);
    //! A picked search hit: the search closes and the timeline jumps to the message. `step` is
    //! the run step the hit matched, which the run views then outline; with `toolJump` the
    //! timeline moves on to that step once it is laid out.
    void showSearchHit(const QString& event, const std::optional<QString>& step, bool toolJump);
    const std::optional<QString>& searchTarget() const { return m_searchTarget; }
    bool toolJumpPending() const { return m_pendingToolJump; }
    //! The outline of a search hit's step was laid out: true once, when a step jump waits for it.
    Q_INVOKABLE bool takeToolJump();
    QCoro::Task<> locateMention();

    Q_INVOKABLE void retryError();
    Q_INVOKABLE void leaveThread();
    Q_INVOKABLE void returnToLatest();

    //! The context menu of a row: maps of id, title and destructive.
    Q_INVOKABLE QVariantList menu(const QString& row) const;
    Q_INVOKABLE void choose(const QString& row, const QString& entry);
    Q_INVOKABLE void openReading(const QString& row);
    Q_INVOKABLE void closeReading();
    Q_INVOKABLE void confirmRetract();
    Q_INVOKABLE void cancelRetract();
    Q_INVOKABLE void openContext();
    Q_INVOKABLE void closeContext();
    Q_INVOKABLE void openActivity(const QString& row);
    Q_INVOKABLE void openTask(const QString& task);
    //! A link tapped inside a row's bubble: web links open in the in-app preview, members their
    //! card; other web and mail links go out.
    Q_INVOKABLE void openLink(const QString& row, const QString& link);
    Q_INVOKABLE void closeMember();
    Q_INVOKABLE void closeWebLink();

    //! Scroll reports of the list: whether the person touches or flings it, and the distances
    //! from the visible edges to the ends of the content.
    Q_INVOKABLE void scrollPhase(bool interacting, double bottomGap, double topGap);
    Q_INVOKABLE void scrollGeometry(double bottomGap);
    //! The list stands where it opened: the newer rows it held back join it.
    Q_INVOKABLE void showHeldRows();
    //! The person opened a process of the timeline: while following, following stops.
    void inspectProcess();
    //! The keyboard starts to rise; `replyOnScreen` tells whether the top of the reply row lies
    //! in the viewport.
    Q_INVOKABLE void keyboardWillShow(bool replyOnScreen);
    //! The keyboard has risen: a reply target that was on screen goes to the top of the list,
    //! 5 points below it at accessibility sizes.
    Q_INVOKABLE void keyboardDidShow(bool composerFocused);
    QString replyRow() const;

    //! Where something floating beside an item of an area stands: below it with `gap` when the
    //! item's middle is in the upper half of the area, else above it; never past the area's top.
    Q_INVOKABLE static double floatingTop(double itemTop, double itemBottom, double height,
                                          double area, double gap);
    Q_INVOKABLE static bool floatsBelow(double itemTop, double itemBottom, double area) {
        return (itemTop + itemBottom) / 2 <= area / 2;
    }

    // Thresholds of following the bottom, decided from measured geometry.
    static bool atBottom(double bottomGap) { return bottomGap <= 28; }
    static bool atTop(double topGap) { return topGap <= 12; }
    //! While following, growth of more than 1 point pins the newest line again.
    static bool needsRepin(double bottomGap);
    //! The content offset that puts the point `fraction` down an item (at `itemY` in the
    //! content) at the same fraction of the viewport, kept within the content.
    Q_INVOKABLE static double anchoredContentY(double itemY, double itemHeight, double viewport,
                                               double originY, double contentHeight,
                                               double fraction);

signals:
    void storeChanged();
    void screenChanged();
    void bannersChanged();
    void positionChanged();
    void sheetsChanged();
    //! The draft under this screen's key changed.
    void draftChanged();
    //! The list scrolls the row at `index` to `placement`, animated or not, then `inset` points
    //! further from that edge of the viewport.
    void scrollRequested(int index, ChatViewModel::Placement placement, bool animated,
                         double inset);
    //! The list scrolls to its newest line without animation.
    void pinRequested();
    //! The text the person copied from a row.
    void copied(const QString& text);
    void slotsChanged();

private:
    //! The message of a picked search hit and the run step it matched.
    struct SearchSummary {
        QString event;
        QString step;
        bool operator==(const SearchSummary&) const = default;
    };
    struct RowContext;
    struct Facts;
    struct Derived;
    const ChatRoom* room() const;
    //! The team's display name when the store knows one, else its identifier.
    QString teamTitle(const QString& team) const;
    //! What an activity entry says: a run's status and action, else the message's summary.
    static QString activitySummary(const ConversationRow& row);
    //! The files and images of the main timeline's conversation.
    RoomFiles contextRoomFiles() const;
    QSet<QString> agents() const;
    std::optional<QString> userID() const;
    bool adoptDestination();
    //! Where the room opens by what the store has loaded, over the rows this screen derives.
    std::optional<ReadPosition> loadedReadPosition();
    //! The row of its divider or of its first unread message, else the latest.
    ReadPosition openingRow();
    //! Shows a fresh list from a few rows newer than the row it opens at, the newer ones held
    //! back, and places that row before the room has loaded; false when it opens near its end.
    bool openAtReadPosition(const QList<ConversationRow>& rows, const QList<TimelineRow>& shown);
    //! The row's index in the list; the held rows join it first when it is one of them.
    int listIndex(const QString& row);
    void update();
    void updateRows();
    Facts rowFacts(const QList<ConversationRow>& rows) const;
    //! The id of the row that carries the selected execution's actions, none in a thread.
    std::optional<QString> controlRow(const QList<ConversationRow>& rows) const;
    QList<TimelineRow> deriveRows(const QList<ConversationRow>& rows, Facts& facts) const;
    //! Only the rows added at the end and those whose own state moved, when nothing else that
    //! rows read changed since the last derivation.
    bool updateChangedRows(const QList<ConversationRow>& rows, Facts& facts);
    TimelineRow rowAt(const QList<ConversationRow>& rows, qsizetype at, Facts& facts) const;
    TimelineRow rowOf(const ConversationRow& row, Facts& facts) const;
    std::optional<ChatMessage> messageOfRow(const QString& row) const;
    QString timeText(qint64 milliseconds, bool withDate, const Facts& facts) const;
    void runJump();
    void latestChanged(const std::optional<QString>& previous);
    QCoro::Task<> markRead(QString event);
    QCoro::Task<> page(std::optional<QString> before, QString cursor);
    QCoro::Task<> searchJump(QString event);
    QCoro::Task<> retractMessage(ChatMessage message);
    //! Derives the state again and announces the groups that changed.
    void notify();
    //! Asks the screen to pin the newest row, once: the pin moves the list, whose geometry comes
    //! back here before the pin is done.
    void requestPin();
    ChatState::Screen deriveScreen() const;
    ChatState::Banners deriveBanners() const;
    ChatState::Sheets deriveSheets();
    bool assistantRoom() const;
    bool encryptedRoom() const;
    QList<ReadStatusLine> readingLinesOf() const;
    QList<ContextMember> contextMembersOf() const;
    QList<ContextTask> contextTasksOf() const;
    QList<ContextActivity> contextActivityOf();
    QList<BrowserFile> contextFilesOf() const;
    bool contextGalleryOf() const;
    QString contextGalleryKeyOf() const;
    //! A store change of the drafts: only this screen's own draft is followed.
    void followDraft();
    //! Takes the store's draft under this screen's key; true when it differs from the last seen.
    bool takeDraft();

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    StoreSignals m_draftSignals;
    int m_pathIndex = -1;
    RoomDestination m_destination;
    TimelineModel m_timeline;
    TimelineCache m_cache;
    std::unique_ptr<Derived> m_derived;
    ChatState m_state;
    quint64 m_derivations = 0;
    //! The draft stored under this screen's key as last seen, and the run it addressed.
    std::optional<Draft> m_storedDraft;
    std::optional<Execution> m_selected;

    bool m_visible = false;
    bool m_ready = false;
    std::optional<QString> m_roomError;
    bool m_loadingHistory = false;
    std::optional<QString> m_failedHistoryCursor;
    bool m_searching = false;
    std::optional<QString> m_searchTarget;
    //! The search hit whose jump failed: the error banner's "重试" jumps to it again.
    std::optional<QString> m_failedSearchTarget;
    std::optional<SearchSummary> m_searchSummary;
    bool m_pendingToolJump = false;
    std::optional<QString> m_thread;
    std::optional<QString> m_threadOrigin;
    bool m_context = false;
    std::optional<ChatMessage> m_reading;
    std::optional<ChatMessage> m_retract;
    std::optional<ChatMention> m_member;
    QString m_memberRow;
    //! The reply target seen on screen while the keyboard rises.
    std::optional<QString> m_visibleReply;
    bool m_squadSent = false;
    bool m_accessibilitySize = false;
    QString m_webLink;
    bool m_following = true;
    bool m_pinning = false;
    //! The person opened a process while following; reaching the bottom again resumes following.
    bool m_readingProcess = false;
    bool m_newMessages = false;
    std::optional<QString> m_scrollTarget;
    std::optional<QString> m_highlighted;
    bool m_locating = false;
    ReadPosition m_readPosition = ReadPosition::latest();
    std::optional<QString> m_marking;
    std::optional<QString> m_failedRead;
    bool m_interacting = false;
    std::optional<QString> m_latest;
    bool m_jumpScheduled = false;
    quint64 m_jumpGeneration = 0;
    //! The jump whose history page `m_loadingHistory` stands for.
    quint64 m_historyOwner = 0;

    RunViewState* m_runState = new RunViewState(this);
    CardStates* m_cardStates = new CardStates(this);
    QQmlComponent* m_secureInputSlot = nullptr;
    SpeechInput* m_voice;

    mutable QHash<qint64, QString> m_timeTexts;
    mutable QHash<qint64, QString> m_dateTimeTexts;

    std::stop_source m_opening;
    std::stop_source m_jump;
    std::stop_source m_paging;
    bool m_opened = false;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
