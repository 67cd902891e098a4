import QtQuick
import Orvanta.UI
import Orvanta.Fixtures
import "fixtures"

// A task's trace panel with its notices, usage, two agents and the first run unfolded.
Rectangle {
    color: Style.color.surface

    StoreFixture {
        id: fixture
    }

    TraceDocument {
        id: trace
    }

    Flickable {
        anchors.fill: parent
        contentHeight: panel.implicitHeight + 28

        TaskTracePanel {
            id: panel
            x: 14
            y: 14
            width: parent.width - 28
            report: fixture.traceReport(trace.document, "T-100")
            Component.onCompleted: panel.model.toggle("run:run-req-1")
        }
    }
}
