import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One node's card, at the place the topology gave it: status symbol and title, the assignee and
// the stage capsule, the accent bar on its leading edge, when focused a dot, and its soft shadow.
// At the accessibility sizes the title takes as many lines as it needs. It reports the
// height its content needs. Named "topology.card.<key>".
AbstractButton {
    id: root

    required property string key
    required property string taskId
    required property string title
    required property string symbol
    required property string symbolTone
    required property color accent
    required property string name
    required property bool avatar
    required property string avatarUser
    required property string stageLabel
    required property bool selected
    required property rect frame
    required property string accessibleValue
    property AppStore store
    property string room

    signal tapped
    signal measured(real height)

    objectName: "topology.card." + root.key
    x: root.frame.x
    y: root.frame.y
    width: root.frame.width
    height: root.frame.height
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.description: root.accessibleValue
    Accessible.selected: root.selected
    onClicked: root.tapped()

    readonly property real needed: Math.max(54, column.implicitHeight + 14)
    onNeededChanged: root.measured(root.needed)

    background: Item {
        SoftShadow {
            x: -margin
            y: 1 - margin
            width: parent.width + 2 * margin
            height: parent.height + 2 * margin
            radius: 10
            blur: 1
            color: Style.faded("black", 0.08)
        }

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Style.color.surface
            border.width: 0.5
            border.color: Style.color.line

            // The accent bar, cut from a card-shaped fill so it follows the rounded corners.
            Item {
                width: 3
                height: parent.height
                clip: true

                Rectangle {
                    width: root.width
                    height: parent.height
                    radius: 10
                    color: root.accent
                }
            }

            Rectangle {
                objectName: root.objectName + ".focus"
                visible: root.selected
                x: parent.width - 13
                y: 7
                width: 6
                height: 6
                radius: 3
                color: Style.color.ink
            }
        }
    }

    ColumnLayout {
        id: column
        x: 10
        y: 7
        width: root.width - 20
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.rightMargin: root.selected ? 8 : 0
            spacing: 5

            SymbolImage {
                name: root.symbol
                size: Style.font.bar.pixelSize
                color: Style.color[root.symbolTone]
                Accessible.ignored: true
            }

            Text {
                id: title
                objectName: root.objectName + ".title"
                Layout.fillWidth: true
                // Lines of even length: no line holds a lone last character.
                Layout.maximumWidth: {
                    const room = column.width - Style.font.bar.pixelSize - 5
                               - (root.selected ? 8 : 0);
                    const lines = Math.ceil(title.implicitWidth / Math.max(1, room));
                    return lines <= 1 ? room
                                      : Math.min(room, title.implicitWidth / lines
                                                 + 0.6 * title.font.pixelSize);
                }
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: Environment.accessibilitySize ? 1000 : 2
                elide: Text.ElideRight
                font: Style.font.bar
                color: Style.color.ink
            }
        }

        // Who does it, then the stage; the stage moves to a line of its own before the name
        // has to shrink, and the name shrinks or wraps before it is cut short.
        Flow {
            Layout.fillWidth: true
            spacing: 5

            Row {
                id: who
                spacing: 5

                Avatar {
                    visible: root.avatar
                    anchors.verticalCenter: parent.verticalCenter
                    side: 16
                    store: root.store
                    roomID: root.room
                    userID: root.avatarUser
                    assignedAgent: root.name
                }

                SymbolImage {
                    visible: !root.avatar
                    anchors.verticalCenter: parent.verticalCenter
                    name: "person.crop.circle"
                    size: 16
                    color: Style.color.muted
                    Accessible.ignored: true
                }

                Text {
                    objectName: root.objectName + ".name"
                    anchors.verticalCenter: parent.verticalCenter
                    // From the name's own width: a wrapped text's implicit width follows the
                    // width it is given.
                    width: Math.min(Math.ceil(nameWidth.advanceWidth), column.width - 16 - who.spacing)
                    text: root.name
                    textFormat: Text.PlainText
                    // Shrunk on one line; at the accessibility sizes kept large and wrapped.
                    fontSizeMode: Environment.accessibilitySize ? Text.FixedSize
                                                                : Text.HorizontalFit
                    wrapMode: Environment.accessibilitySize ? Text.WrapAtWordBoundaryOrAnywhere
                                                            : Text.NoWrap
                    minimumPixelSize: Math.round(Style.font.meta.pixelSize * 0.7)
                    elide: Text.ElideRight
                    font: Style.font.meta
                    color: Style.color.muted

                    TextMetrics {
                        id: nameWidth
                        font: Style.font.meta
                        text: root.name
                    }
                }
            }

            Rectangle {
                visible: root.stageLabel !== ""
                width: stage.implicitWidth + 8
                height: stage.implicitHeight + 2
                radius: height / 2
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.13)

                Text {
                    id: stage
                    anchors.centerIn: parent
                    text: root.stageLabel
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: Style.color.muted
                }
            }
        }
    }
}
