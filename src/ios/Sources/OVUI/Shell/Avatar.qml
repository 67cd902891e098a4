import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The rounded picture of a person, an agent or a room: the preset portrait of the user it stands
// for; for a room without one, a mosaic of up to four member portraits, or the two-person symbol
// when the room has no members or is unknown.
Item {
    id: root

    required property real side
    property AppStore store
    property string roomID: ""
    property string userID: ""
    property string assignedAgent: ""
    // As a plain list, so the cells can carry their side along.
    readonly property var mosaicSources: model.mosaic
    readonly property string portrait: model.portrait

    implicitWidth: root.side
    implicitHeight: root.side
    Accessible.ignored: true

    AvatarViewModel {
        id: model
        store: root.store
        roomID: root.roomID
        userID: root.userID
        assignedAgent: root.assignedAgent
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: root.side * 0.28
        color: Style.color.selected
        visible: model.portrait === ""
        clip: true

        GridLayout {
            anchors.centerIn: parent
            columns: 2
            columnSpacing: 1
            rowSpacing: 1
            visible: model.mosaic.length > 0

            Repeater {
                // Square cells of half the side, so fewer than four members keep their shape.
                model: root.mosaicSources.map(source => ({
                            "source": source,
                            "side": Math.max(10, root.side * 0.5 - 1)
                        }))

                delegate: RoundedImage {
                    required property var modelData
                    objectName: "avatar.cell"
                    Layout.preferredWidth: modelData.side
                    Layout.preferredHeight: modelData.side
                    // The frame clips square; rounded cells keep the outer corners inside it.
                    radius: width * 0.24
                    fill: Style.color.selected
                    source: modelData.source
                }
            }
        }

        SymbolImage {
            anchors.centerIn: parent
            visible: model.mosaic.length === 0
            name: "person.2"
            size: root.side * 0.5
            color: Style.color.muted
        }
    }

    RoundedImage {
        anchors.fill: parent
        visible: model.portrait !== ""
        radius: root.side * 0.28
        fill: Style.color.selected
        source: model.portrait
    }
}
