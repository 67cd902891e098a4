import QtQuick
import Orvanta.UI
import "fixtures"

// The task board by status, its "已完成" section folded.
Rectangle {
    color: Style.color.surface

    BoardFixture {
        id: fixture
    }

    TaskBoardView {
        id: view
        anchors.fill: parent
        store: fixture.store
        Component.onCompleted: view.model.toggle("已完成")
    }
}
