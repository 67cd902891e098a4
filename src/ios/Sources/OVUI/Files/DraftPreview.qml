import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The attachment of an unsent draft, shown with the same renderers and limits as received
// files; on a phone held sideways a slide deck takes the whole width and the caption moves into
// the bar.
Rectangle {
    id: root

    property alias store: model.store
    property alias draftKey: model.draftKey
    readonly property alias hasAttachment: model.hasAttachment

    signal dismissRequested

    // A draft whose attachment was removed or sent has nothing left to show.
    onHasAttachmentChanged: if (!hasAttachment)
                                dismissRequested()
    color: model.wideSlides ? Style.color.canvas : Style.color.surface

    DraftPreviewViewModel {
        id: model
        compactHeight: root.height > 0 && root.height < 500
    }

    DetailBar {
        id: bar
        width: parent.width
        title: model.title
    }

    BackButton {
        objectName: "draftPreview.back"
        anchors.verticalCenter: bar.verticalCenter
        onClicked: root.dismissRequested()
    }

    Text {
        objectName: "draftPreview.barCaption"
        anchors.right: bar.right
        anchors.rightMargin: 14
        anchors.verticalCenter: bar.verticalCenter
        visible: model.wideSlides
        text: "待发送"
        textFormat: Text.PlainText
        font: Style.font.meta
        color: Style.color.muted
        Accessible.name: "待发送附件"
    }

    ColumnLayout {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: model.wideSlides ? 0 : 14
        anchors.rightMargin: anchors.leftMargin
        anchors.topMargin: 6
        spacing: 6

        Text {
            objectName: "draftPreview.caption"
            visible: !model.wideSlides
            text: "待发送附件"
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.muted
        }

        Text {
            objectName: "draftPreview.notice"
            Layout.fillWidth: true
            visible: model.stage === DraftPreviewViewModel.TooLarge
                     || model.stage === DraftPreviewViewModel.Failed
            text: model.stage === DraftPreviewViewModel.TooLarge ? model.limitText
                                                                  : "无法打开此附件，草稿已保留。"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.copy
            color: Style.color.ink
        }

        RowLayout {
            objectName: "draftPreview.opening"
            visible: model.stage === DraftPreviewViewModel.Opening
            spacing: 8

            BusyIndicator {
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                running: parent.visible
            }

            Text {
                text: "正在打开附件…"
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.muted
            }
        }

        PreviewContent {
            objectName: "draftPreview.content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: model.stage === DraftPreviewViewModel.Content
            url: visible ? model.localUrl : ""
            hasSource: model.hasSource
            source: model.source
            compactHeight: model.compactHeight
        }

        Item {
            Layout.fillHeight: true
            visible: model.stage !== DraftPreviewViewModel.Content
        }
    }
}
