import QtQuick
import Orvanta.UI
import "fixtures"

// The secure credential card while the sealed key is on its way to the controller.
Rectangle {
    readonly property bool ready: card.ready

    color: Style.color.canvas

    SecureCardSteps {
        id: card
        property bool sent: false
        filled: steps => {
            if (!card.sent) {
                // The controller holds the submission, so the card stays at submitting.
                steps.deployment.holdSecureInputs(true);
                steps.type("sk-demo-2718");
                steps.tap("secureInput.submit");
                card.sent = true;
            }
            return steps.shown("secureInput.progress");
        }
    }
}
