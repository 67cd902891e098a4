#pragma once

#include "LoopbackServer.h"
#include "Store/AppStore.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

//! The navigation path as text: "room:" and the room id, "team:" and the name, "task:" and the id.
QStringList pathText(const AppStore& store);

//! A signed-in store filled from QML, for the views' Quick tests and the screen previews. Its
//! servers are one loopback server that accepts joins and refuses everything else, so answers
//! and loads end quickly and without a deployment.
class StoreFixture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store CONSTANT)

public:
    explicit StoreFixture(QObject* parent = nullptr);
    ~StoreFixture() override;

    AppStore* store() const { return m_store.get(); }

    //! An invitation; an empty inviter leaves it unknown.
    Q_INVOKABLE void invite(const QString& room, const QString& name, const QString& inviter);
    Q_INVOKABLE void failInvite(const QString& room, const QString& text);
    Q_INVOKABLE bool invited(const QString& room) const;
    Q_INVOKABLE bool responding(const QString& room) const;
    //! A synced room with its members (user id to display name).
    Q_INVOKABLE void join(const QString& room, const QString& name, const QVariantMap& members);
    //! Teams and workers as the controller lists them.
    Q_INVOKABLE void setTeams(const QVariantList& teams);
    Q_INVOKABLE void setWorkers(const QVariantList& workers);

    // ---- Home pages ----
    //! The controller profile and the first sync: the tabs show instead of "正在连接…".
    Q_INVOKABLE void connect(const QString& name, int permissionLevel);
    Q_INVOKABLE void setManagers(const QVariantList& managers);
    //! A plain text message in a synced room, `minutesAgo` before now; its event id.
    Q_INVOKABLE QString say(const QString& room, const QString& sender, const QString& body,
                            int minutesAgo);
    //! A message of 44 bytes named `name` of the kind "m.file" or "m.image"; its event id.
    Q_INVOKABLE QString share(const QString& room, const QString& sender, const QString& name,
                              const QString& kind, int minutesAgo);
    //! The same, as a reply in the thread of `root`.
    Q_INVOKABLE QString sayInThread(const QString& room, const QString& sender, const QString& body,
                                    int minutesAgo, const QString& root);
    //! The room turns encrypted, as its encryption event makes it.
    Q_INVOKABLE void encrypt(const QString& room);
    //! The room becomes an archived, read-only one.
    Q_INVOKABLE void setReadOnly(const QString& room);
    Q_INVOKABLE void setCounts(const QString& room, int unread, int highlights);
    //! The draft of `draftKey` holds a new attachment of these bytes; an empty name removes it.
    Q_INVOKABLE void attach(const QString& draftKey, const QString& name, const QString& mime,
                            const QString& text);
    //! The navigation path as text: "room:" and the room id, "team:" and the name, "task:" and
    //! the id.
    Q_INVOKABLE QStringList path() const;
    Q_INVOKABLE void clearPath();
    //! The path becomes the one room route, as a tap on its row makes it.
    Q_INVOKABLE void showRoom(const QString& room, const QString& name);

    // ---- Board, archived rooms and traces ----
    //! Board tasks from maps with "team", "project", "task", "title", "projectTitle", "status",
    //! "assignee" and "room".
    Q_INVOKABLE void setTasks(const QVariantList& tasks);
    //! Archived rooms as the controller lists them.
    Q_INVOKABLE void setArchived(const QVariantList& rooms);
    //! The archive state the fixture's controller reports for a room.
    Q_INVOKABLE void setRoomState(const QString& room, bool archived, bool canArchive,
                                  bool canDelete);
    //! Starts the store's refresh, which the fixture's controller refuses.
    Q_INVOKABLE void refresh();
    //! A trace report read from a document (a map), for the trace panel; invalid when rejected.
    Q_INVOKABLE QVariant traceReport(const QVariantMap& document, const QString& task) const;

    // ---- Team page ----
    //! The name the top route's room opens with; empty when the top route is no room.
    Q_INVOKABLE QString openedRoomName() const;

private:
    CannedReply answer(const RecordedRequest& request) const;
    QString post(const QString& room, const QString& sender, const JSONObject& content,
                 int minutesAgo);

    QMap<QString, QByteArray> m_roomStates;
    LoopbackServer m_server;
    std::unique_ptr<AppStore> m_store;
};
