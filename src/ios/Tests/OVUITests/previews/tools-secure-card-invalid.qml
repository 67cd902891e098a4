import QtQuick
import Orvanta.UI
import "fixtures"

// The secure credential card with a key holding a space: the rule under the field, the send off.
Rectangle {
    readonly property bool ready: card.ready

    color: Style.color.canvas

    SecureCardSteps {
        id: card
        filled: steps => {
            steps.type("sk test");
            return steps.text("secureInput.validation") !== "";
        }
    }
}
