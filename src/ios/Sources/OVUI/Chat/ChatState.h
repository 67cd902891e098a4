#pragma once

#include "Chat/ContextActivity.h"
#include "Chat/ContextMember.h"
#include "Chat/ContextTask.h"
#include "Chat/ReadStatus.h"
#include "Files/BrowserFile.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! The choices of the chat screen that its view tells apart. Plain enums: QML's compiled bindings
//! compare scoped ones with numbers wrongly.
namespace ChatChoice {
Q_NAMESPACE
QML_ELEMENT
//! What stands under the timeline: the composer, the read-only notice, or nothing.
enum BottomSlot { Composer, ReadOnly, Nothing };
Q_ENUM_NS(BottomSlot)
//! The header at the far end of the history: none, a page loading, a failed page, or a pull.
enum HistoryHeader { NoHistory, LoadingHistory, RetryHistory, PullHistory };
Q_ENUM_NS(HistoryHeader)
} // namespace ChatChoice

//! What the chat screen shows besides its rows, derived once per change of what it reads. Each
//! group has its own change signal; the sheets' lists are derived only while their sheet is open.
struct ChatState {
    //! The screen's identity, mode and overlays.
    struct Screen {
        bool visible = false;
        QString key;
        QString thread;
        QString title;
        QString subtitle;
        bool ready = false;
        bool encrypted = false;
        bool assistant = false;
        ChatChoice::BottomSlot bottomSlot = ChatChoice::BottomSlot::Composer;
        bool leaveThreadVisible = false;
        bool toolsVisible = false;
        bool searchEnabled = false;
        bool searching = false;
        bool readingVisible = false;
        bool retractVisible = false;
        bool contextVisible = false;
        QString memberName;
        QString memberID;
        QString memberRow;
        bool squadSent = false;
        bool accessibilitySize = false;
        QString webLink;
        bool operator==(const Screen&) const = default;
    };
    //! The banners over the timeline and its history header.
    struct Banners {
        QString roomError;
        bool syncFailing = false;
        QDateTime syncLimitedUntil;
        bool errorVisible = false;
        bool readBannerVisible = false;
        bool readRetryEnabled = false;
        bool connectingVisible = false;
        bool returnVisible = false;
        QString returnText;
        ChatChoice::HistoryHeader historyHeader = ChatChoice::HistoryHeader::NoHistory;
        bool operator==(const Banners&) const = default;
    };
    //! Where the timeline stands.
    struct Position {
        QString timelineValue;
        bool following = false;
        bool locating = false;
        bool loadingHistory = false;
        bool operator==(const Position&) const = default;
    };
    //! The lists of the read-status and context sheets, empty while those are closed.
    struct Sheets {
        QList<ReadStatusLine> readingLines;
        QList<ContextMember> contextMembers;
        QList<ContextTask> contextTasks;
        QList<ContextActivity> contextActivity;
        QList<BrowserFile> contextFiles;
        bool contextGallery = false;
        QString contextGalleryKey;
        bool operator==(const Sheets&) const = default;
    };

    Screen screen;
    Banners banners;
    Position position;
    Sheets sheets;
};
