import QtQuick
import Orvanta.UI
import "fixtures"

// "产物": the project groups of every team.
Rectangle {
    id: root

    readonly property bool ready: steps.ready

    color: Style.color.surface

    DeploymentSteps {
        id: steps
        steps: [() => view.model.complete]
    }

    Artifacts {
        id: view
        anchors.fill: parent
        anchors.topMargin: 8
        store: steps.store
    }
}
