#pragma once

#include "Composer/DraftReference.h"
#include "Composer/MentionCandidate.h"
#include "Composer/QueuedMessageRow.h"
#include "Composer/StopTarget.h"
#include "Composer/TargetChoice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

//! The choices of the composer that its view tells apart. Plain enums: QML's compiled bindings
//! compare scoped ones with numbers wrongly.
namespace ComposerChoice {
Q_NAMESPACE
QML_ELEMENT
//! The picker the attach button presents.
enum Picker { NoPicker, WorkspacePicker, FilePicker, PhotoPicker };
Q_ENUM_NS(Picker)
//! What the attachment chip's preview box shows.
enum Preview { NoPreview, ImagePreview, ThumbnailPreview, ExcerptPreview, SymbolPreview };
Q_ENUM_NS(Preview)
} // namespace ComposerChoice

//! Everything the composer shows, derived once per change of what it reads. Each group has its
//! own change signal, so a keystroke redraws the field and the panel, not the queue.
struct ComposerState {
    //! What the person opened or chose: focus, the picker, the alert.
    struct View {
        bool accessibilitySize = false;
        bool focused = false;
        bool showMentions = false;
        bool expanded = false;
        ComposerChoice::Picker picker = ComposerChoice::Picker::NoPicker;
        QString failure;
        int maxLines = 1;
        QString pickerTitle;
        bool operator==(const View&) const = default;
    };
    //! The field, the input row's buttons and the attach menu.
    struct Field {
        QString text;
        bool fieldEnabled = false;
        bool attachVisible = false;
        bool toolsEnabled = false;
        bool mentionVisible = false;
        QString sendText;
        bool sendEnabled = false;
        bool dictating = false;
        bool voiceEnabled = false;
        bool meterVisible = false;
        bool queueOffered = false;
        bool pasteEnabled = false;
        bool operator==(const Field&) const = default;
    };
    //! The panel's banners and chips above the field.
    struct Panel {
        bool lockVisible = false;
        QString lockText;
        QList<DraftReference> references;
        bool referencesEnabled = false;
        bool attachmentVisible = false;
        QString attachmentName;
        QString attachmentExtension;
        QString attachmentSize;
        ComposerChoice::Preview attachmentPreview = ComposerChoice::Preview::NoPreview;
        QString attachmentExcerpt;
        QUrl attachmentImage;
        bool removeEnabled = false;
        bool readingVisible = false;
        bool uploadVisible = false;
        int uploadPercent = 0;
        QString uploadText;
        bool changedTargetVisible = false;
        QString failureLine;
        QString contextEvent;
        QString contextText;
        bool contextCancelEnabled = false;
        QString mentionChip;
        bool operator==(const Panel&) const = default;
    };
    //! The mention picker.
    struct Picker {
        bool visible = false;
        QString query;
        QList<MentionCandidate> candidates;
        int candidatesHeight = 0;
        bool operator==(const Picker&) const = default;
    };
    //! The execution controls and the queued messages.
    struct Controls {
        bool controlsVisible = false;
        QString statusText;
        QString statusColor;
        QList<StopTarget> stops;
        bool stopMenu = false;
        bool stopEnabled = false;
        QList<TargetChoice> targetChoices;
        bool queueToggleVisible = false;
        QString queueToggleText;
        bool queueToggleWarning = false;
        bool showQueue = false;
        bool queueInline = false;
        bool queueSheet = false;
        QList<QueuedMessageRow> queueRows;
        bool queueBusy = false;
        bool queueSendEnabled = false;
        int queueHeight = -1;
        bool operator==(const Controls&) const = default;
    };

    View view;
    Field field;
    Panel panel;
    Picker picker;
    Controls controls;
};
