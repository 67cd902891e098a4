import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// A titled list of dependency links: a known node opens its page, an unknown id is plain text;
// without ids one line, the title and " · 无". Links are "<name>.link.<id>".
ColumnLayout {
    id: root

    required property string title
    required property var links

    signal follow(string id)

    spacing: 0

    Text {
        objectName: root.objectName + ".title"
        text: root.links.length === 0 ? root.title + " · 无" : root.title
        textFormat: Text.PlainText
        font: root.links.length === 0 ? Style.font.meta : Style.font.bar
        color: root.links.length === 0 ? Style.color.muted : Style.color.ink
    }

    Repeater {
        model: root.links
        onItemAdded: (index, item) => {
            item.name = Qt.binding(() => root.objectName);
            item.clicked.connect(() => root.follow(item.modelData.id));
        }

        delegate: AbstractButton {
            id: entry

            required property nodeLink modelData
            // The list's own name.
            property string name

            Layout.fillWidth: true
            objectName: entry.name + (entry.modelData.link ? ".link." : ".plain.") + entry.modelData.id
            enabled: entry.modelData.link
            implicitHeight: entry.modelData.link ? Math.max(44, row.implicitHeight) : row.implicitHeight
            Accessible.role: entry.modelData.link ? Accessible.Button : Accessible.StaticText
            Accessible.name: entry.modelData.title

            RowLayout {
                id: row
                anchors.fill: parent
                spacing: 8

                Text {
                    Layout.fillWidth: true
                    text: entry.modelData.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: entry.modelData.link ? Style.font.copy : Style.font.meta
                    color: Style.color.ink
                }

                Status {
                    visible: entry.modelData.link
                    label: entry.modelData.statusLabel
                    tone: entry.modelData.tone
                    dot: 6
                }

                SymbolImage {
                    visible: entry.modelData.link
                    name: "chevron.right"
                    size: Style.font.meta.pixelSize
                    color: Style.color.muted
                    Accessible.ignored: true
                }
            }
        }
    }
}
