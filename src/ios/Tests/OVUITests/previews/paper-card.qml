import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The in-app preview of a DOI link with its paper card, read from the local test deployment's
// works endpoint.
Rectangle {
    readonly property bool ready: preview.link !== "" && preview.settled

    color: Style.color.surface

    DeploymentFixture {
        id: deployment
        Component.onCompleted: {
            deployment.setUserDefault("links.worksEndpoint", deployment.address);
            preview.link = "https://doi.org/10.5555/orvanta.2023.042";
        }
    }

    ChatWebPreview {
        id: preview
        anchors.fill: parent
    }
}
