import QtQuick
import Orvanta.UI
import "fixtures"

// The context popover once the optimisation of the Manager's context is confirmed: the row's
// status and the footer of the queued or running compaction.
Rectangle {
    readonly property bool ready: steps.ready

    color: Style.color.surface

    DeploymentSteps {
        id: steps
        steps: [() => steps.openRoom("!manager-zhangwei:orvanta.local"), () => meter.meter.rows.length > 0 && meter.meter.rows[0].actionKind === "optimize", () => {
                meter.meter.tapRing();
                meter.meter.act(meter.meter.rows[0].id);
                meter.meter.confirm();
                return true;
            }, () => meter.meter.footer !== ""]
    }

    ContextMeter {
        id: meter
        x: 24
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 60
        store: steps.store
        chat: steps.chat
    }
}
