import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The list of the popover: the header with the refresh button, one row per agent (scrolling from
// seven agents on) and the footer while a compaction is queued or running.
Column {
    id: root

    property ContextMeterViewModel meter
    property AppStore store
    property string roomID
    // The loader hands the meter over after the panel's first bindings have run.
    readonly property bool scrolls: meter ? meter.scrolls : false
    readonly property string footer: meter ? meter.footer : ""

    spacing: 6

    Item {
        width: 284
        height: Math.max(44, heading.implicitHeight)

        Column {
            id: heading
            anchors.verticalCenter: parent.verticalCenter
            // Clear of the refresh button.
            width: parent.width - 44 - 6
            spacing: 2

            Text {
                width: parent.width
                text: "上下文用量"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.headline
                color: Style.color.ink
            }

            Text {
                objectName: "context.legend"
                width: parent.width
                text: "已用 / 总量 · 占用率"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.muted
            }
        }

        AbstractButton {
            objectName: "context.refresh"
            anchors.right: parent.right
            width: 44
            height: 44
            Accessible.role: Accessible.Button
            Accessible.name: "刷新用量"
            onClicked: root.meter.refresh()

            SymbolImage {
                anchors.centerIn: parent
                name: "arrow.clockwise"
                size: 15
                color: Style.color.ink
            }
        }
    }

    Flickable {
        width: 284
        height: root.scrolls ? 270 : rows.implicitHeight
        contentHeight: rows.implicitHeight
        interactive: root.scrolls
        clip: true

        Column {
            id: rows
            width: parent.width
            spacing: 1

            Repeater {
                model: root.meter ? root.meter.rows : []
                delegate: ContextRow {
                    required property contextMeterRow modelData
                    row: modelData
                }
                onItemAdded: (index, item) => {
                    item.width = Qt.binding(() => rows.width);
                    item.store = Qt.binding(() => root.store);
                    item.roomID = Qt.binding(() => root.roomID);
                    item.tapped.connect(() => root.meter.act(item.row.id));
                }
            }
        }
    }

    Text {
        objectName: "context.footer"
        width: 284
        visible: root.footer !== ""
        text: root.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.meta
        color: Style.color.muted
    }
}
