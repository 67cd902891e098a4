import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// A button that opens a menu of options; `chosen` reports the index of the picked one. Its items
// are named after the button: "<objectName>.item.<index>".
AbstractButton {
    id: root

    property string symbol: ""
    property var options: []
    //! Per option, whether it is in force (marked in the menu).
    property var checks: []
    property int maximumLines: 1
    readonly property alias menu: menu
    signal chosen(int index)

    implicitWidth: Math.max(44, row.implicitWidth)
    implicitHeight: Math.max(44, row.implicitHeight)
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: root.text
    onClicked: menu.open()

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 4

        SymbolImage {
            visible: root.symbol !== ""
            name: root.symbol
            size: Style.font.copy.pixelSize
            color: Style.color.ink
            Accessible.ignored: true
        }

        Text {
            Layout.fillWidth: true
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: root.maximumLines
            elide: Text.ElideRight
            font: Style.font.copy
            color: Style.color.ink
        }
    }

    OptionMenu {
        id: menu
        objectName: root.objectName + ".menu"
        y: root.height
        checks: root.checks
        options: root.options.map((option, index) => ({
                    "text": option,
                    "name": root.objectName + ".item." + index,
                    "destructive": false,
                    "pick": () => root.chosen(index)
                }))
    }
}
