#include "Store/AppStore.h"

// The board filter and the artifact selection are records without equality for the views:
// every write announces.

void AppStore::setBoard(TaskBoardFilter board) {
    announce(m_board, std::move(board), &AppStore::boardChanged);
}

void AppStore::setArtifacts(ArtifactSelection selection) {
    announce(m_artifacts, std::move(selection), &AppStore::artifactsChanged);
}

void AppStore::clearTaskChanges(const QString& room) {
    if (!m_conversationTasks.pending.contains(room))
        return;
    change(
        m_conversationTasks, [&](ConversationTasks& tasks) { tasks.pending.remove(room); },
        &AppStore::conversationTasksChanged);
}
