#pragma once

#include "Messages/MessageMentions.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! The choices of a timeline row that its bubble tells apart. Plain enums: QML's compiled bindings
//! compare scoped ones with numbers wrongly.
namespace RowKind {
Q_NAMESPACE
QML_ELEMENT
//! Which side the avatar and the column stand on.
enum Layout { Mine, Assistant, Other };
Q_ENUM_NS(Layout)
//! What the bubble's content is: a person's text, an agent's text, a run, an announced task.
enum Content { NoContent, PersonText, AgentText, Run, Task };
Q_ENUM_NS(Content)
//! Which of the list's pools of delegates a row draws from: rows of one pool make the same
//! chief parts, so that a pooled delegate takes on another row without remaking them.
enum Pool { TextPool, AgentTextPool, RunPool, ImagePool, OtherPool };
Q_ENUM_NS(Pool)
} // namespace RowKind

//! One timeline row as the chat screen draws it: the separators above it, the bubble with its
//! header, quote, content, slots and footer, and the awaiting-reply indicator below it.
struct TimelineRow {
    Q_GADGET
    QML_VALUE_TYPE(timelineRow)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString messageID MEMBER messageID)
    Q_PROPERTY(QString senderID MEMBER senderID)
    //! A `RowKind::Layout`, handed to QML as its number: compiled bindings misread enum members
    //! of a value type.
    Q_PROPERTY(int layout READ layoutNumber)
    Q_PROPERTY(QString daySeparator MEMBER daySeparator)
    Q_PROPERTY(bool unreadDivider MEMBER unreadDivider)
    Q_PROPERTY(bool awaiting MEMBER awaiting)
    Q_PROPERTY(int awaitingInset MEMBER awaitingInset)
    Q_PROPERTY(bool highlighted MEMBER highlighted)
    Q_PROPERTY(bool headerVisible MEMBER headerVisible)
    Q_PROPERTY(bool headerNameOnly MEMBER headerNameOnly)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(bool statusRunning MEMBER statusRunning)
    Q_PROPERTY(QString timeText MEMBER timeText)
    Q_PROPERTY(QString headerSpoken MEMBER headerSpoken)
    Q_PROPERTY(bool quoteVisible MEMBER quoteVisible)
    Q_PROPERTY(QString quoteID MEMBER quoteID)
    Q_PROPERTY(QString quoteText MEMBER quoteText)
    Q_PROPERTY(bool quoteEnabled MEMBER quoteEnabled)
    Q_PROPERTY(QString missingMentions MEMBER missingMentions)
    //! A `RowKind::Content`, as its number.
    Q_PROPERTY(int contentKind READ contentNumber)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool wide MEMBER wide)
    Q_PROPERTY(bool progressive MEMBER progressive)
    Q_PROPERTY(bool process MEMBER process)
    Q_PROPERTY(bool images MEMBER images)
    Q_PROPERTY(int fileReferences MEMBER fileReferences)
    Q_PROPERTY(bool attachment MEMBER attachment)
    Q_PROPERTY(bool approval MEMBER approval)
    Q_PROPERTY(bool secureInput MEMBER secureInput)
    Q_PROPERTY(QString taskID MEMBER taskID)
    Q_PROPERTY(bool control MEMBER control)
    Q_PROPERTY(QString searchStep MEMBER searchStep)
    Q_PROPERTY(bool footerVisible MEMBER footerVisible)
    Q_PROPERTY(QString footerName MEMBER footerName)
    Q_PROPERTY(QString footerStatus MEMBER footerStatus)
    Q_PROPERTY(QString footerTime MEMBER footerTime)
    Q_PROPERTY(QString footerElapsed MEMBER footerElapsed)
    Q_PROPERTY(QString receipt MEMBER receipt)
    Q_PROPERTY(bool receiptButton MEMBER receiptButton)
    Q_PROPERTY(QString footerSpoken MEMBER footerSpoken)
    Q_PROPERTY(MessageMentions mentions MEMBER mentions)

public:
    //! The row id: the process origin's id when the row folds a process, else the message's.
    QString id;
    QString messageID;
    QString senderID;
    RowKind::Layout layout = RowKind::Layout::Other;
    //! The date above the row when it starts a calendar day; empty otherwise.
    QString daySeparator;
    bool unreadDivider = false;
    bool awaiting = false;
    int awaitingInset = 36;
    bool highlighted = false;

    bool headerVisible = false;
    //! A finished turn's header: the name alone.
    bool headerNameOnly = false;
    QString name;
    QString status;
    bool statusRunning = false;
    QString timeText;
    QString headerSpoken;

    bool quoteVisible = false;
    QString quoteID;
    QString quoteText;
    bool quoteEnabled = true;
    //! Addressed members the text does not name, as mention tokens joined by "、".
    QString missingMentions;

    RowKind::Content contentKind = RowKind::Content::NoContent;
    //! The Markdown source of a person's or an agent's text.
    QString text;
    //! Text of several lines (blocks, tables, code) takes the column's width.
    bool wide = false;
    bool progressive = false;

    // What the bubble's slots read.
    bool process = false;
    bool images = false;
    int fileReferences = 0;
    //! An attached file its files show: a photo's own file is its image tile instead.
    bool attachment = false;
    bool approval = false;
    //! A Manager's secure-input request: its card follows the request's message.
    bool secureInput = false;
    //! The board id (team, project and task) of the task a "task" row announces.
    QString taskID;
    //! The row of the execution the composer addresses.
    bool control = false;
    //! The run step of this row that a picked search hit matched; the run views outline it.
    QString searchStep;

    bool footerVisible = false;
    QString footerName;
    QString footerStatus;
    QString footerTime;
    QString footerElapsed;
    QString receipt;
    bool receiptButton = false;
    QString footerSpoken;

    MessageMentions mentions;

    int layoutNumber() const { return layout; }
    int contentNumber() const { return contentKind; }
    RowKind::Pool pool() const {
        if (process || contentKind == RowKind::Content::Run)
            return RowKind::Pool::RunPool;
        if (images)
            return RowKind::Pool::ImagePool;
        if (contentKind == RowKind::Content::PersonText)
            return RowKind::Pool::TextPool;
        if (contentKind == RowKind::Content::AgentText)
            return RowKind::Pool::AgentTextPool;
        return RowKind::Pool::OtherPool;
    }

    bool operator==(const TimelineRow&) const = default;
};
