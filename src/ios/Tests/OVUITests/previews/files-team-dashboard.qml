import QtQuick
import Orvanta.UI
import "fixtures"

// "我的文件": a team's area before the dashboard sign-in.
Rectangle {
    id: root

    readonly property bool ready: steps.ready

    color: Style.color.surface

    DeploymentSteps {
        id: steps
        steps: [() => {
                browser.model.chooseArea(1);
                return true;
            }]
    }

    FileBrowser {
        id: browser
        anchors.fill: parent
        anchors.topMargin: 8
        store: steps.store
    }
}
