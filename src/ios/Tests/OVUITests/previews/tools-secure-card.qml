import QtQuick
import Orvanta.UI
import "fixtures"

// The secure credential card under the Manager's request for a model key, ready for input.
Rectangle {
    readonly property bool ready: card.ready

    color: Style.color.canvas

    SecureCardSteps {
        id: card
    }
}
