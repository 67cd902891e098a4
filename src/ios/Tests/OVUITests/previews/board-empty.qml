import QtQuick
import Orvanta.UI
import "fixtures"

// The task board of an account without tasks.
Rectangle {
    color: Style.color.surface

    BoardFixture {
        id: fixture
        empty: true
    }

    TaskBoardView {
        anchors.fill: parent
        store: fixture.store
    }
}
