import QtQuick
import Orvanta.UI
import "fixtures"

// The secure credential card after the controller refused the submission of a session that is no
// longer valid.
Rectangle {
    readonly property bool ready: card.ready

    color: Style.color.canvas

    SecureCardSteps {
        id: card
        property bool sent: false
        filled: steps => {
            if (!card.sent) {
                steps.type("sk-demo-2718");
                steps.deployment.expireTokens("@zhangwei:orvanta.local");
                steps.tap("secureInput.submit");
                card.sent = true;
            }
            return steps.text("secureInput.error") !== "";
        }
    }
}
