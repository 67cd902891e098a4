import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// A JSON file's preview tab: pretty-printed, in the monospaced face.
Rectangle {
    id: root

    readonly property string text: "{\"task\":\"task-login\",\"nodes\":[{\"id\":\"design\",\"status\":\"done\"},{\"id\":\"前端实现\",\"status\":\"running\"}],\"retries\":0}"

    color: Style.color.surface

    FileFixture {
        id: files
    }

    DetailBar {
        id: bar
        width: parent.width
        title: "execution.json"
    }

    PreviewContent {
        x: 14
        anchors.top: bar.bottom
        anchors.topMargin: 6
        width: parent.width - 28
        height: parent.height - bar.height - 12
        url: files.text("execution.json", root.text)
        hasSource: true
        source: root.text
    }
}
