import QtQuick
import Orvanta.UI
import "fixtures"

// "产物": one project's tasks with their file counts and dates, by name.
Rectangle {
    id: root

    readonly property bool ready: steps.ready

    color: Style.color.surface

    DeploymentSteps {
        id: steps
        steps: [() => view.model.complete, () => {
                view.model.chooseOrder(2);
                view.model.openGroup("dev/P-1");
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
