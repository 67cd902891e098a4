#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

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
        QString bottomSlot;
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
        QString historyHeader;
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
        QVariantList readingLines;
        QVariantList contextMembers;
        QVariantList contextTasks;
        QVariantList contextActivity;
        QVariantList contextFiles;
        bool operator==(const Sheets&) const = default;
    };

    Screen screen;
    Banners banners;
    Position position;
    Sheets sheets;
};
