import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The segmented tab bar: labels at the leading edge, the selected one marked by a bar. Tapping a
// tab writes its index into `selected`; an index outside the labels selects nothing.
Item {
    id: root

    property var labels: []
    property int selected: 0

    implicitWidth: row.implicitWidth
    implicitHeight: 44

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 0.5
        color: Style.color.line
    }

    Row {
        id: row
        spacing: 4

        Repeater {
            // Each item carries its label, its selection test and its action, so the delegate needs
            // nothing from outside itself and a new selection rebuilds no delegate.
            model: root.labels.map((label, index) => ({
                        "label": label,
                        "name": root.objectName + "." + index,
                        "isCurrent": () => index === root.selected,
                        "pick": () => root.selected = index
                    }))

            delegate: AbstractButton {
                id: tab

                required property var modelData
                readonly property bool current: tab.modelData.isCurrent()

                objectName: tab.modelData.name
                implicitWidth: Math.max(44, tabLabel.implicitWidth + 18)
                implicitHeight: 44
                Accessible.role: Accessible.PageTab
                Accessible.name: tab.modelData.label
                Accessible.selected: tab.current
                onClicked: tab.modelData.pick()

                Text {
                    id: tabLabel
                    anchors.fill: parent
                    text: tab.modelData.label
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: Style.weighted(Style.font.copy, tab.current ? Font.Medium : Font.Normal)
                    color: tab.current ? Style.color.ink : Style.color.muted
                }

                Rectangle {
                    objectName: tab.objectName + ".indicator"
                    visible: tab.current
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 2
                    color: Style.color.tabIndicator
                }
            }
        }
    }
}
