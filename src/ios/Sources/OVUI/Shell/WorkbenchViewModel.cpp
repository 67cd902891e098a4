/*
 * Maps the store's `workspace` number to the workbench's tabs and screen, keeping no copy, so a
 * write comes back as `changed` through the store's signal.
 */
#include "Shell/WorkbenchViewModel.h"

#include "Store/AppStore.h"

using namespace Qt::StringLiterals;

WorkbenchViewModel::WorkbenchViewModel(QObject* parent) : QObject(parent) {}

void WorkbenchViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(m_store, {&AppStore::workspaceChanged}, this,
                         &WorkbenchViewModel::changed);
    emit storeChanged();
    // The new store may hold another page without ever announcing it.
    emit changed();
}

QStringList WorkbenchViewModel::labels() {
    return {u"任务看板"_s, u"产物"_s, u"我的文件"_s};
}

int WorkbenchViewModel::selected() const {
    return m_store ? m_store->workspace() : 0;
}

void WorkbenchViewModel::setSelected(int page) {
    if (m_store && m_store->workspace() != page)
        m_store->setWorkspace(page);
}

WorkbenchViewModel::Screen WorkbenchViewModel::screen() const {
    switch (selected()) {
    case 0:
        return Screen::TaskBoard;
    case 1:
        return Screen::Artifacts;
    default:
        return Screen::FileBrowser;
    }
}

QString WorkbenchViewModel::screenTitle() const {
    // The labels must keep the order of `Screen`: workspace 7 becomes `FileBrowser`, index 2, so
    // the index stays in range.
    return labels().at(int(screen()));
}
