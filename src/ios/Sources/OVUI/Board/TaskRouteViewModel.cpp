/*
 * Looks up a task key in the store and publishes the result through one changed signal. Both
 * setters and the watched store signals lead to update(), which blanks every result first, so a
 * key that matches nothing yields empty values and not the previous task's data.
 */
#include "Board/TaskRouteViewModel.h"

#include "Store/AppStore.h"

TaskRouteViewModel::TaskRouteViewModel(QObject* parent) : QObject(parent) {}

void TaskRouteViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store, {&AppStore::tasksChanged, &AppStore::taskIndexChanged}, this,
                         &TaskRouteViewModel::update);
    update();
}

void TaskRouteViewModel::setTask(const QString& task) {
    if (m_task == task)
        return;
    m_task = task;
    update();
}

void TaskRouteViewModel::update() {
    m_room.clear();
    m_name.clear();
    m_main = false;
    m_source.clear();
    if (m_store) {
        for (const BoardTask& task : m_store->tasks())
            if (task.id == m_task) {
                m_room = task.roomID.value_or(QString());
                m_name = task.title;
            }
        for (const TaskRecord& record : m_store->taskIndex()) {
            // Index records are matched by a joined team/project/task key. A missing team or
            // project leaves its part empty, so a record with only task id t1 gives "//t1".
            const QString key = record.team_id.value_or(QString()) + u'/' +
                                record.project_id.value_or(QString()) + u'/' + record.task_id;
            if (key != m_task)
                continue;
            m_main = record.task_kind == QLatin1String("main");
            m_source = record.source_room_id.value_or(QString());
        }
    }
    emit changed();
}
