import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The search panel over a chat's conversation area: the field, the scope and its buttons, and the
// hits, each a row that jumps to its message.
Item {
    id: root

    property AppStore store
    property ChatViewModel chat
    //! The field's text.
    property alias term: search.text

    Rectangle {
        id: panel
        width: parent.width
        height: search.hasTerm ? root.height : content.implicitHeight + 8
        color: Style.color.surface
    }

    RoomSearchViewModel {
        id: search
        store: root.store
        chat: root.chat
        largeText: Environment.accessibilitySize
    }

    Column {
        id: content
        x: 12
        y: 4
        width: parent.width - 24
        spacing: 2

        Rectangle {
            width: parent.width
            height: 44
            radius: 10
            color: Style.color.canvas

            TextField {
                id: field
                objectName: "search.field"
                x: 10
                width: parent.width - 20 - (spinner.visible ? spinner.width + 6 : 0)
                height: 44
                placeholderText: "搜索本会话消息"
                placeholderTextColor: Style.color.muted
                inputMethodHints: Qt.ImhNoPredictiveText
                font: Style.font.copy
                color: Style.color.ink
                background: null
                text: search.text
                onTextEdited: search.text = field.text
                Component.onCompleted: field.forceActiveFocus()
            }

            BusyIndicator {
                id: spinner
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                visible: search.busy
                running: visible
            }
        }

        Text {
            objectName: "search.failure"
            visible: search.hasTerm && search.failure !== ""
            text: search.failure
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.waiting
        }

        Flow {
            width: parent.width
            spacing: 6
            visible: search.hasTerm

            Text {
                objectName: "search.scope"
                height: 44
                verticalAlignment: Text.AlignVCenter
                text: search.scope
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }

            ActionButton {
                objectName: "search.continue"
                visible: search.continueVisible
                enabled: !search.busy
                text: search.continueText
                onClicked: search.proceed()
            }

            ActionButton {
                objectName: "search.older"
                visible: search.olderVisible
                enabled: !search.loadingHistory
                text: search.olderText
                onClicked: search.loadOlder()
            }
        }
    }

    Flickable {
        objectName: "search.results"
        anchors.top: content.bottom
        anchors.bottom: panel.bottom
        x: 12
        width: parent.width - 24
        visible: search.hasTerm
        clip: true
        contentHeight: results.implicitHeight
        ScrollBar.vertical: ScrollBar {}
        onMovementStarted: field.focus = false

        Column {
            id: results
            width: parent.width

            Repeater {
                model: search.rows
                delegate: RoomSearchRow {
                    required property roomSearchHit modelData
                    row: modelData
                }
                onItemAdded: (index, item) => {
                    item.width = Qt.binding(() => results.width);
                    item.enabled = Qt.binding(() => !search.loadingHistory);
                    item.clicked.connect(() => search.select(item.row.id));
                }
            }
        }
    }

    Rectangle {
        anchors.bottom: panel.bottom
        width: parent.width
        height: 1
        color: Style.color.line
    }
}
