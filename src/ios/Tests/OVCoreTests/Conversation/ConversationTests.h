/*
 * Declares the Qt Test slots; those ending in _data fill the table for their namesake.
 */
#pragma once

#include "Conversation/ConversationRow.h"

#include <QObject>

class ConversationTests : public QObject {
    Q_OBJECT

private slots:
    void conversation_data();
    void conversation();
    void editedNoticeContinues();
    void firstUnreadRow_data();
    void firstUnreadRow();
    void appendedRows_data();
    void appendedRows();
};
