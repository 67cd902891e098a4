#pragma once

#include "Chat/ChatViewModel.h"
#include "Chat/ManagerChatContext.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"
#include "Tasks/SquadCatalog.h"
#include "Tools/SquadFormField.h"
#include "Tools/SquadRole.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>

//! What the person typed for one template's deployment, kept while the sheet comes and goes.
struct SquadDeploymentDraft {
    QString name;
    QString repository;
    QString model;
    QUuid request = QUuid::createUuid();
    std::optional<QString> error;
    //! The last send failed without a confirmed outcome: the next one repeats the request.
    bool uncertain = false;
};

//! The squad templates of the default Manager's private chat: the catalogue loaded for that chat,
//! the menu, and the deployment form with its one kept draft and its send.
class SquadMenuViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(ChatViewModel* chat READ chat WRITE setChat NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QStringList titles READ titles NOTIFY changed)
    Q_PROPERTY(double listHeight READ listHeight NOTIFY changed)
    Q_PROPERTY(bool sent READ sent NOTIFY changed)
    Q_PROPERTY(bool formOpen READ formOpen NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QList<SquadFormField> fields READ fields NOTIFY changed)
    Q_PROPERTY(QList<SquadRole> roles READ roles NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)

public:
    explicit SquadMenuViewModel(QObject* parent = nullptr);
    ~SquadMenuViewModel() override;

    static double listHeight(qsizetype count) { return std::min(double(count) * 44 + 8, 320.0); }
    //! The text of a send that failed: refused (401, 403) or not confirmed.
    static QString failureText(const std::exception_ptr& failure, bool* uncertain);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    ChatViewModel* chat() const { return m_chat; }
    void setChat(ChatViewModel* chat);
    bool shown() const { return m_context && !m_templates.isEmpty(); }
    QStringList titles() const;
    double listHeight() const { return listHeight(m_templates.size()); }
    bool sent() const { return m_sent; }
    bool formOpen() const { return m_selection.has_value(); }
    QString title() const { return selected() ? selected()->title : QString(); }
    QString description() const { return selected() ? selected()->description : QString(); }
    QString version() const;
    QList<SquadFormField> fields() const;
    QList<SquadRole> roles() const;
    QString notice() const;
    QString errorText() const { return m_draft.error.value_or(QString()); }
    QString submitLabel() const;
    bool sending() const { return m_submission.has_value(); }
    const SquadDeploymentDraft& draft() const { return m_draft; }
    const QList<SquadTemplate>& templates() const { return m_templates; }
    void setTemplates(QList<SquadTemplate> templates);

    //! A template chosen in the menu: its kept draft, or a new one for another template.
    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void closeForm();
    //! An edit of one field: "name", "repository", anything else the model.
    Q_INVOKABLE void edit(const QString& field, const QString& text);
    //! A pick in the model picker: its first entry stands for the cluster's default model.
    Q_INVOKABLE void choose(const QString& field, int index);
    Q_INVOKABLE void submit();

signals:
    void inputsChanged();
    void changed();

private:
    void update();
    const SquadTemplate* selected() const;
    QCoro::Task<> load(std::stop_token stop);
    QCoro::Task<> send(QString prompt, QUuid request, std::stop_token stop);

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    void markSent(bool sent);

    QPointer<ChatViewModel> m_chat;
    WatchedSignals<ChatViewModel> m_chatSignals;
    std::optional<ManagerChatContext> m_context;
    QString m_key;
    QList<SquadTemplate> m_templates;
    bool m_sent = false;
    std::optional<int> m_selection;
    SquadDeploymentDraft m_draft;
    std::optional<QString> m_draftTemplate;
    std::optional<std::stop_source> m_submission;
    std::stop_source m_catalogue;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
