import QtQuick
import Orvanta.UI
import Orvanta.Fixtures
import "fixtures"

// The details sheet of a model call whose output the server sent only as a preview, over its
// trace panel.
Rectangle {
    color: Style.color.surface

    StoreFixture {
        id: fixture
    }

    TraceDocument {
        id: trace
    }

    TaskTracePanel {
        id: panel
        x: 14
        y: 14
        width: parent.width - 28
        report: fixture.traceReport(trace.document, "T-100")
    }

    // The sheet opens once the preview has its window.
    Timer {
        running: true
        interval: 0
        onTriggered: panel.model.select("step:trace-req-1|o1")
    }
}
