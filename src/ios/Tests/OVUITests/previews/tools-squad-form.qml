import QtQuick
import Orvanta.UI
import "fixtures"

// The squad deployment form of the first template as it opens: empty fields, the roles, the send.
Rectangle {
    readonly property bool ready: form.ready

    color: Style.color.canvas

    SquadFormSteps {
        id: form
    }
}
