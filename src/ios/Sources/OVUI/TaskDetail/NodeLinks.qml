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
        model: root.links.map(link => Object.assign({
                    "name": root.objectName,
                    "list": root
                }, link))

        delegate: AbstractButton {
            id: entry

            required property var modelData

            Layout.fillWidth: true
            objectName: entry.modelData.name + (entry.modelData.link ? ".link." : ".plain.") + entry.modelData.id
            enabled: entry.modelData.link
            implicitHeight: entry.modelData.link ? Math.max(44, row.implicitHeight) : row.implicitHeight
            Accessible.role: entry.modelData.link ? Accessible.Button : Accessible.StaticText
            Accessible.name: entry.modelData.title
            onClicked: entry.modelData.list.follow(entry.modelData.id)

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
                    label: entry.modelData.statusLabel || ""
                    tone: entry.modelData.tone || "muted"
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
