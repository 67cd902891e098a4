#include "RunFixture.h"

#include "Runs/ToolCopyButtonViewModel.h"

#include <QClipboard>
#include <QGuiApplication>

void RunFixture::post(AppStore* store, const QString& room, const QString& event,
                      const QString& sender, const QString& content, int secondsAgo) {
    MatrixEvent posted;
    posted.event_id = event;
    posted.sender = sender;
    posted.room_id = room;
    posted.type = QStringLiteral("m.room.message");
    posted.origin_server_ts = double(store->clock().now() - qint64(secondsAgo) * 1000);
    posted.content = *JSONValue::decode(content.toUtf8()).object();
    store->changeMatrix([&](MatrixState& state) {
        auto found = state.rooms.find(room);
        if (found == state.rooms.end())
            found = state.rooms.insert(room, ChatRoom(room));
        QHash<QString, MatrixEvent> events = found->events();
        events.insert(event, posted);
        found->setEvents(events);
    });
}

void RunFixture::setTasks(AppStore* store, const QVariantList& tasks) {
    QList<BoardTask> board;
    for (const QVariant& item : tasks) {
        const QVariantMap fields = item.toMap();
        BoardTask task;
        task.id = fields.value(QStringLiteral("id")).toString();
        task.taskID = fields.value(QStringLiteral("taskID")).toString();
        task.projectID = fields.value(QStringLiteral("projectID")).toString();
        task.roomID = fields.value(QStringLiteral("roomID")).toString();
        task.title = fields.value(QStringLiteral("title")).toString();
        task.status = fields.value(QStringLiteral("status")).toString();
        task.assignee = fields.value(QStringLiteral("assignee")).toString();
        board.append(task);
    }
    store->setTasks(board);
}

QString RunFixture::clipboard() const {
    return QGuiApplication::clipboard()->text();
}

void RunFixture::holdTime(QObject* view) {
    for (ToolCopyButtonViewModel* button : view->findChildren<ToolCopyButtonViewModel*>())
        button->setClock(m_clock);
}
