import QtQuick
import Orvanta.UI
import "fixtures"

// "产物": one task's header row and delivered files, the node's file labelled with its node.
Rectangle {
    id: root

    readonly property bool ready: steps.ready

    color: Style.color.surface

    DeploymentSteps {
        id: steps
        steps: [() => view.model.complete, () => {
                view.model.openGroup("dev/P-1");
                view.model.openTask("dev/P-1/T-100");
                return true;
            }]
    }

    Artifacts {
        id: view
        anchors.fill: parent
        anchors.topMargin: 8
        store: steps.store
    }
}
