import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The task's title beside its status capsule; at the accessibility sizes the capsule stands
// under the title and the title has no line limit.
GridLayout {
    id: root

    required property TaskDetailViewModel detail
    readonly property bool large: Environment.accessibilitySize

    columns: root.large ? 1 : 2
    rowSpacing: 4
    columnSpacing: 8

    Text {
        objectName: "taskDetail.title"
        Layout.fillWidth: true
        text: root.detail.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: root.large ? 1000 : 2
        elide: Text.ElideRight
        font: Style.font.section
        color: Style.color.ink
        Accessible.role: Accessible.Heading
    }

    Rectangle {
        objectName: "taskDetail.status"
        Layout.alignment: root.large ? Qt.AlignLeft : Qt.AlignVCenter
        implicitWidth: chip.implicitWidth + 14
        implicitHeight: chip.implicitHeight + 6
        radius: height / 2
        color: Style.faded(Style.color[root.detail.statusTone], 0.09)

        Status {
            id: chip
            anchors.centerIn: parent
            label: root.detail.statusLabel
            tone: root.detail.statusTone
            dot: 6
            ink: Style.color[root.detail.statusTone]
        }
    }
}
