/*
 * Collects a conversation's files by walking its rows from the last to the first, so a file shared
 * repeatedly is kept with the latest message that carries it.
 */
#include "Files/ConversationFiles.h"

#include "Conversation/ConversationRow.h"
#include "Tasks/Dashboard.h"
#include "Tasks/Workspace.h"

QList<ListedFile> conversationFiles(const ChatRoom& room, const QSet<QString>& agents,
                                    const QList<Team>& teams) {
    QList<ListedFile> listed;
    QList<BrowserFile> seen;
    const QList<ConversationRow> rows = conversationRows(room, agents);
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        QList<BrowserFile> items;
        if (const std::optional<WorkspaceFile> attachment = messageAttachment(row->message))
            items.append(BrowserFile::workspace(*attachment));
        for (const TeamFile& file : TeamFile::references(row->message, teams))
            items.append(BrowserFile::team(file));
        for (const BrowserFile& file : std::as_const(items)) {
            // The check runs per file, so a repeat within one message is skipped too; the list
            // keeps the order in which files were first met.
            if (seen.contains(file))
                continue;
            seen.append(file);
            listed.append({file, row->message});
        }
    }
    return listed;
}
