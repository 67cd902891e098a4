import QtQuick
import Orvanta.UI

// Paging and zoom under a document: one row when both groups fit, else paging above zoom. The
// label sits over an invisible copy with the count in both places, so the buttons never move.
Item {
    id: root

    property int page
    property int count
    property string pageLabel
    property string widestLabel
    property bool canGoBack
    property bool canGoForward

    signal move(int index)
    signal smaller
    signal larger
    signal fit

    readonly property bool oneRow: width >= paging.width + zoom.width

    implicitWidth: paging.width + zoom.width
    implicitHeight: oneRow ? paging.height : paging.height + zoom.height

    Row {
        id: paging
        x: root.oneRow ? 0 : (root.width - width) / 2

        PageBarButton {
            objectName: "pageBar.previous"
            symbol: "chevron.left"
            label: "上一页"
            enabled: root.canGoBack
            onClicked: root.move(root.page - 1)
        }

        Item {
            width: widest.implicitWidth
            height: 44

            Text {
                id: widest
                anchors.centerIn: parent
                opacity: 0
                text: root.widestLabel
                font: Style.font.copy
            }

            Text {
                objectName: "pageBar.label"
                anchors.centerIn: parent
                text: root.pageLabel
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.ink
            }
        }

        PageBarButton {
            objectName: "pageBar.next"
            symbol: "chevron.right"
            label: "下一页"
            enabled: root.canGoForward
            onClicked: root.move(root.page + 1)
        }
    }

    Row {
        id: zoom
        objectName: "pageBar.zoom"
        x: root.oneRow ? root.width - width : (root.width - width) / 2
        y: root.oneRow ? 0 : paging.height

        PageBarButton {
            objectName: "pageBar.smaller"
            symbol: "minus.magnifyingglass"
            label: "缩小"
            onClicked: root.smaller()
        }

        PageBarButton {
            objectName: "pageBar.fit"
            symbol: "arrow.up.left.and.arrow.down.right"
            label: "适合页面"
            onClicked: root.fit()
        }

        PageBarButton {
            objectName: "pageBar.larger"
            symbol: "plus.magnifyingglass"
            label: "放大"
            onClicked: root.larger()
        }
    }
}
