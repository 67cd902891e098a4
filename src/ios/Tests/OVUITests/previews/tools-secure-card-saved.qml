import QtQuick
import Orvanta.UI
import "fixtures"

// The secure credential card once the key is sealed and saved by the controller.
Rectangle {
    readonly property bool ready: card.ready

    color: Style.color.canvas

    SecureCardSteps {
        id: card
        property bool sent: false
        filled: steps => {
            if (!card.sent) {
                steps.type("sk-demo-2718");
                steps.tap("secureInput.submit");
                card.sent = true;
            }
            return steps.text("secureInput.status") === "已保存，待验证";
        }
    }
}
