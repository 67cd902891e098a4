import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The segmented tab bar: labels at the leading edge, the selected one marked by a bar. Tapping a
// tab writes its index into `selected`; an index outside the labels selects nothing.
Item {
    id: root

    property var labels: []
    property int selected: 0

    // When the bar is narrower than its labels at full size (the largest text sizes), each tab
    // gives up the same share and its label shrinks to fit, so that the last tab stays on screen.
    readonly property real fullWidth: root.measure(root.labels, metrics.font)
    readonly property real fit: root.width > 0 && root.fullWidth > root.width ? (root.width - root.gaps) / (root.fullWidth - root.gaps) : 1
    readonly property real gaps: row.spacing * Math.max(0, root.labels.length - 1)

    implicitWidth: root.fullWidth
    implicitHeight: 44

    // The selected weight is the wider one.
    FontMetrics {
        id: metrics
        font: Style.weighted(Style.font.copy, Font.Medium)
    }

    // The row's width with every label at full size. The font comes in as an argument, so that a
    // new text size measures again.
    function measure(labels: list<string>, font: font): real {
        return labels.reduce((sum, label) => sum + Math.max(44, metrics.advanceWidth(label) + 18), root.gaps);
    }

    Hairline {
        objectName: root.objectName + ".hairline"
        anchors.bottom: parent.bottom
        width: parent.width
    }

    Row {
        id: row
        spacing: 4

        Repeater {
            // Each item carries its label, its selection test, its share of a narrow bar and its
            // action, so the delegate needs nothing from outside itself and a new selection
            // rebuilds no delegate.
            model: root.labels.map((label, index) => ({
                        "label": label,
                        "name": root.objectName + "." + index,
                        "isCurrent": () => index === root.selected,
                        "fit": () => root.fit,
                        "pick": () => root.selected = index
                    }))

            delegate: AbstractButton {
                id: tab

                required property var modelData
                readonly property bool current: tab.modelData.isCurrent()

                objectName: tab.modelData.name
                implicitWidth: Math.max(44, (tabLabel.implicitWidth + 18) * tab.modelData.fit())
                implicitHeight: 44
                Accessible.role: Accessible.PageTab
                Accessible.name: tab.modelData.label
                Accessible.selected: tab.current
                onClicked: tab.modelData.pick()

                Text {
                    id: tabLabel
                    objectName: tab.objectName + ".label"
                    anchors.fill: parent
                    anchors.leftMargin: 9
                    anchors.rightMargin: 9
                    text: tab.modelData.label
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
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
