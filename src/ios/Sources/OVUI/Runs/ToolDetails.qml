import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The details of a tool step, as its view model lists them: narration, status, result, raw
// name, note and the value sections with their copy buttons.
ColumnLayout {
    id: root

    // Maps with a "kind": value, status, result, name or heading.
    property var entries: []

    spacing: 3

    Repeater {
        model: root.entries

        delegate: ToolDetailEntry {
            Layout.fillWidth: true
        }
    }
}
