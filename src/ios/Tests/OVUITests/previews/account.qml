import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The account sheet before the Dashboard is connected, with the outcome of a cache clearing.
Rectangle {
    color: Style.color.canvas

    AccountFixture {
        id: fixture
        address: "https://orvanta.example.com"
        profileName: "张伟"
    }

    AccountView {
        id: view
        anchors.fill: parent
        store: fixture.store
    }
}
