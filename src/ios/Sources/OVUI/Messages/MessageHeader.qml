import QtQuick
import Orvanta.UI

// The caption above another person's message: name, status word and time, read as one text.
Row {
    id: root

    property string name
    property string status
    property bool statusRunning: false
    property string time
    property string spoken

    spacing: 7
    Accessible.role: Accessible.StaticText
    Accessible.name: root.spoken

    Text {
        text: root.name
        textFormat: Text.PlainText
        font: Style.weighted(Style.font.copy, Font.Medium)
        color: Style.color.ink
        Accessible.ignored: true
    }

    Text {
        visible: root.status !== ""
        text: root.status
        textFormat: Text.PlainText
        font: Style.font.meta
        color: root.statusRunning ? Style.color.running : Style.color.muted
        Accessible.ignored: true
    }

    Text {
        text: root.time
        textFormat: Text.PlainText
        font: Style.font.meta
        color: Style.color.muted
        Accessible.ignored: true
    }
}
