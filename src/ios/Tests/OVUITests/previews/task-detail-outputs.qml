import QtQuick
import Orvanta.UI
import "fixtures"

// The demo project's task with a node page on its outputs for all nodes: the main task's own
// files under "当前任务", then each node's files or failure, and the retry button.
TaskDetailFixture {
    id: screen
    tab: 1
    extra: () => {
        page.model.tab = 1;
        page.model.choose("");
        return !page.model.loading;
    }

    Rectangle {
        anchors.fill: parent
        color: Style.color.surface

        NodeDetailsPage {
            id: page
            anchors.fill: parent
            detail: screen.model
            node: "T-101"
        }
    }
}
