/*
 * Gives QML one message's credential request as properties, and owns the coroutines that load it,
 * refresh it, expire it and answer it. QML supplies the store, the chat and the message id; the
 * card is shown once a context and a marker are both held, and its texts come from the ticket,
 * which can still be absent. submit() and cancelRequest() share mutate(), and m_operation marks
 * the card as busy. Three notify signals divide the properties, so a change of state has to emit
 * the one its property names.
 */
#pragma once

#include "Chat/ChatViewModel.h"
#include "Chat/ManagerChatContext.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>

class AppStore;

//! The secure credential card under a Manager message that carries a secure-input marker: it
//! reads the request, takes the credential in a masked field, seals it for the controller alone
//! and posts the receipt. The credential lives only in memory and is wiped on every way out.
class SecureInputCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(ChatViewModel* chat READ chat WRITE setChat NOTIFY inputsChanged)
    Q_PROPERTY(QString messageID READ messageID WRITE setMessageID NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString credential READ credential WRITE setCredential NOTIFY credentialChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString target READ target NOTIFY changed)
    Q_PROPERTY(bool detailsSwitch READ detailsSwitch NOTIFY changed)
    Q_PROPERTY(bool showsDetails READ showsDetails WRITE setShowsDetails NOTIFY changed)
    Q_PROPERTY(QStringList details READ details NOTIFY changed)
    Q_PROPERTY(QString endpointLine READ endpointLine NOTIFY changed)
    Q_PROPERTY(bool form READ form NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool password READ password NOTIFY changed)
    Q_PROPERTY(QString validation READ validation NOTIFY credentialChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
    Q_PROPERTY(bool submitEnabled READ submitEnabled NOTIFY credentialChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    //! The status row: its text and whether it is the saved one (check mark, running colour).
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool saved READ saved NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool queryVisible READ queryVisible NOTIFY changed)
    Q_PROPERTY(bool progress READ progress NOTIFY changed)

public:
    explicit SecureInputCardViewModel(QObject* parent = nullptr);
    // Members are destroyed in reverse order of declaration, so m_running goes first, while the
    // fields its coroutines refer to still exist. A field added after it would lose that.
    ~SecureInputCardViewModel() override;

    //! The card's line for a failed controller request; `expired` is set for 410.
    static QString failureText(const std::exception_ptr& failure, bool* expired);
    // The same id gives the same text each time, so a receipt posted again keeps its transaction:
    // "7f" gives "secure-input-7f-receipt".
    static QString receiptTransaction(const QString& id) {
        return QStringLiteral("secure-input-") + id + QStringLiteral("-receipt");
    }

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    ChatViewModel* chat() const { return m_chat; }
    void setChat(ChatViewModel* chat);
    QString messageID() const { return m_messageID; }
    void setMessageID(const QString& id);
    // A ticket is not required. While none is held the card is visible and the ticket getters
    // below return empty strings or false.
    bool shown() const { return m_context && m_marker; }
    QString credential() const { return m_credential; }
    void setCredential(const QString& credential);
    QString title() const;
    QString target() const { return m_ticket ? m_ticket->target : QString(); }
    bool detailsSwitch() const;
    bool showsDetails() const { return m_showsDetails; }
    void setShowsDetails(bool shows);
    QStringList details() const;
    QString endpointLine() const;
    bool form() const;
    QString description() const { return m_ticket ? m_ticket->description() : QString(); }
    QString label() const { return m_ticket ? m_ticket->label() : QString(); }
    QString placeholder() const { return m_ticket ? m_ticket->placeholder() : QString(); }
    bool password() const { return m_ticket && m_ticket->isPassword(); }
    QString validation() const;
    QString submitLabel() const { return m_ticket ? m_ticket->submitLabel() : QString(); }
    // Its property notifies through credentialChanged, not changed, and so does validation. A QML
    // binding rereads them only on that signal, so anything besides the typed text that alters the
    // answer has to emit it too.
    bool submitEnabled() const;
    // The presence of the stop source is the state. Asking it to stop leaves the card busy; only
    // resetting the optional ends that.
    bool busy() const { return m_operation.has_value(); }
    QString statusText() const;
    bool saved() const;
    QString errorText() const { return m_error.value_or(QString()); }
    bool queryVisible() const;
    bool progress() const;
    const std::optional<SecureInputTicket>& ticket() const { return m_ticket; }
    bool expired() const { return m_expired; }

    Q_INVOKABLE void submit() { mutate(false); }
    Q_INVOKABLE void cancelRequest() { mutate(true); }
    //! "查询状态": loading starts again.
    Q_INVOKABLE void query();

signals:
    void inputsChanged();
    void changed();
    void credentialChanged();

private:
    void update();
    void wipe();
    void reload();
    void armExpiry();
    qint64 now() const;
    // Each coroutine takes its token by value, so its frame stays tied to the run it was started
    // for even after the stop source member has been replaced.
    QCoro::Task<> load(std::stop_token stop);
    QCoro::Task<> refresh(bool clearError, std::stop_token stop);
    QCoro::Task<> expire(qint64 at, std::stop_token stop);
    void mutate(bool cancel);
    // The envelope is passed by value because the frame must own it across suspensions; a
    // reference could dangle once the caller returned.
    QCoro::Task<> attempt(std::optional<SecureInputEnvelope> envelope, std::stop_token stop);

    // Not owned. This pointer and m_chat turn null when their object is destroyed, so they need a
    // fresh test after a suspension.
    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QPointer<ChatViewModel> m_chat;
    QString m_messageID;
    std::optional<ManagerChatContext> m_context;
    std::optional<SecureInputMarker> m_marker;
    QString m_loadKey;
    std::optional<SecureInputTicket> m_ticket;
    QString m_credential;
    std::optional<std::stop_source> m_operation;
    std::optional<QString> m_error;
    QUuid m_generation = QUuid::createUuid();
    QUuid m_retry = QUuid::createUuid();
    bool m_showsDetails = false;
    bool m_expired = false;
    // A stop source stays stopped once asked, so another run needs a new one assigned here. The
    // same holds for m_expiry.
    std::stop_source m_loading;
    std::optional<QString> m_expiryKey;
    std::stop_source m_expiry;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
