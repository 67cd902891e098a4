import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The members matching the mention being typed, with a close button; a choice or the close goes
// back to the composer, which inserts the member or only closes the list.
Item {
    id: root

    required property ComposerViewModel composer
    property AppStore store

    implicitHeight: Math.max(44, list.visible ? list.height : empty.implicitHeight)

    Text {
        id: empty
        objectName: "mention.empty"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: root.composer.candidates.length === 0
        text: "没有匹配的成员"
        textFormat: Text.PlainText
        font: Style.font.meta
        color: Style.color.muted
    }

    Flickable {
        id: list
        objectName: "mention.list"
        x: 8
        width: parent.width - close.width - 12
        height: root.composer.candidatesHeight
        visible: root.composer.candidates.length > 0
        clip: true
        contentHeight: rows.implicitHeight
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: rows
            width: list.width

            Repeater {
                model: root.composer.candidates
                // A changed query starts the list afresh at its top.
                onModelChanged: list.contentY = 0
                delegate: MentionRow {}
                onItemAdded: (index, item) => {
                    item.width = Qt.binding(() => rows.width);
                    item.store = Qt.binding(() => root.store);
                    item.roomID = Qt.binding(() => root.composer.chat ? root.composer.chat.roomID : "");
                    item.nameColor = Qt.binding(() => root.composer.mentionColor(Environment.colorScheme));
                    item.chosen.connect(id => root.composer.chooseMention(id));
                }
            }
        }
    }

    ComposerTool {
        id: close
        objectName: "mention.close"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        symbol: "xmark"
        text: "关闭成员选择"
        onClicked: root.composer.closeMentions()
    }
}
