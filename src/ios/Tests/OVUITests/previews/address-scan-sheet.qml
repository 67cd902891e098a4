import QtQuick
import Orvanta.UI

// The address scan sheet over the sign-in form, on a machine without a camera.
SignInView {
    id: form

    AddressScanSheet {
        id: sheet
        // Drawn at once: the frame is taken before a slide-in would end.
        enter: Transition {}
    }

    // Popups open once the view has its window.
    Timer {
        running: true
        interval: 0
        onTriggered: sheet.open()
    }
}
