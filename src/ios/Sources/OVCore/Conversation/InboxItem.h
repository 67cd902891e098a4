#pragma once

#include "Conversation/Approval.h"
#include "Conversation/QuestionRequest.h"
#include "Room/ChatMessage.h"
#include "Room/ChatRoom.h"
#include "Room/MatrixState.h"
#include "Tasks/Models.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

//! One thing waiting for the person in the inbox: a decision, a work item of the controller's
//! attention lists, an assistant reminder or a room's unread mentions. Identified by `id`.
struct InboxItem {
    //! In the order the inbox lists them.
    enum class Kind { Decision, Work, Reminder, Mention };

    //! Kind word and source identity ("question/…", "approval/…", "reminder/…", "mention/…",
    //! "work/…").
    QString id;
    QString room;
    //! The event to show when the room opens.
    std::optional<QString> event;
    Kind kind = Kind::Decision;
    QString title;
    //! 1, or a room's number of unread mentions.
    qint64 count = 1;
    //! When the item lapses, milliseconds since the epoch; none means never. Fractional source
    //! deadlines are rounded up, which compares the same against whole-millisecond times.
    std::optional<qint64> deadline;

    friend bool operator==(const InboxItem&, const InboxItem&) = default;

    static InboxItem question(const QuestionRequest& request);
    static InboxItem approval(const Approval& approval);
    static InboxItem reminder(const QString& room, const ChatMessage& message);
    //! For a room whose highlights count is above 0.
    static InboxItem mention(const ChatRoom& room, const QString& user);
    //! `position` counts every entry of the attention list, skipped ones too, so that entries
    //! without an event still get distinct ids.
    static InboxItem work(const WorkItem& work, qsizetype position, const MatrixState& matrix);

    //! The reminder's title, then " · " and the first paragraph of its text as one line of at
    //! most 160 characters, Markdown links reduced to their labels.
    static QString reminderTitle(const ChatMessage& message);
};

Q_DECLARE_METATYPE(InboxItem)

//! The items as the inbox shows them at `at` (milliseconds since the epoch): the non-work items
//! that have not lapsed, then the work items no kept decision or work item of the same room and
//! event already covers, those past their deadline marked "已超时 · " rather than dropped.
QList<InboxItem> visible(const QList<InboxItem>& items, qint64 at);
