#include "Runs/RunViewState.h"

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

QString RunViewState::textKey(const QString& message, int block) {
    return message + u"/text/"_s + QString::number(block);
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
