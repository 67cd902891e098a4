import QtQuick
import Orvanta.UI
import "fixtures"

// The context popover of the Manager's chat: the header, the agent's row with its figures and
// the optimise action.
Rectangle {
    readonly property bool ready: steps.ready

    color: Style.color.surface

    DeploymentSteps {
        id: steps
        steps: [() => steps.openRoom("!manager-zhangwei:orvanta.local"), () => meter.meter.rows.length > 0 && meter.meter.fraction > 0, () => {
                meter.meter.tapRing();
                return true;
            }, () => meter.meter.rows.length > 0 && meter.meter.rows[0].actionKind === "optimize"]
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
