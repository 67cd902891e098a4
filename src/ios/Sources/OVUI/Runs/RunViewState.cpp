#include "Runs/RunViewState.h"

#include "Conversation/ConversationRow.h"
#include "Store/AppStore.h"

using namespace Qt::StringLiterals;

QString RunViewState::timelineKey(const QString& message, const QString& segment) {
    return message + u"/process/"_s + segment;
}

QString RunViewState::groupKey(const QString& timeline, const QString& group) {
    return timeline + u"/group/"_s + group;
}

QString RunViewState::rowKey(const QString& timeline, const QString& step) {
    return timeline + u"/step/"_s + step;
}

void RunViewState::setOpen(const QString& key, bool open) {
    if (m_open.contains(key) == open)
        return;
    if (open)
        m_open.insert(key);
    else
        m_open.remove(key);
    emit openChanged(key);
}

std::optional<QString> RunViewState::revealed(const QString& key) const {
    const auto found = m_revealed.constFind(key);
    return found == m_revealed.cend() ? std::nullopt : std::optional<QString>(*found);
}

void RunViewState::setRevealed(const QString& key, const QString& text) {
    m_revealed.insert(key, text);
}

void RunViewState::showTip(QQuickItem* item, const QString& text) {
    if (m_tipItem == item && m_tipText == text)
        return;
    m_tipItem = item;
    m_tipText = text;
    emit tipChanged();
}

void RunViewState::hideTip(QQuickItem* item) {
    if (!item || m_tipItem != item)
        return;
    m_tipItem = nullptr;
    m_tipText.clear();
    emit tipChanged();
}

std::optional<RunProcess> RunViewState::foldedProcess(const AppStore& store, const QString& room,
                                                      const QString& row, const QString& thread) {
    const auto chat = store.matrix().rooms.constFind(room);
    if (chat == store.matrix().rooms.cend())
        return std::nullopt;
    const QSet<QString> agents = store.agentIDs();
    const QUuid revision = chat->messageRevision().value_or(QUuid());
    if (!m_folded || m_folded->room != room || m_folded->revision != revision ||
        revision.isNull() || m_folded->agents != agents || m_folded->thread != thread) {
        Folded folded{room, revision, agents, thread, {}};
        for (const ConversationRow& conversation : conversationRows(
                 *chat, agents, thread.isEmpty() ? std::nullopt : std::optional(thread)))
            if (conversation.process)
                folded.processes.insert(conversation.id(), *conversation.process);
        m_folded = std::move(folded);
    }
    const auto found = m_folded->processes.constFind(row);
    return found == m_folded->processes.cend() ? std::nullopt : std::optional(*found);
}

RunViewState* RunViewState::of(QObject* screen) {
    if (!screen)
        return nullptr;
    if (auto* known = screen->findChild<RunViewState*>(QString(), Qt::FindDirectChildrenOnly))
        return known;
    return new RunViewState(screen);
}
