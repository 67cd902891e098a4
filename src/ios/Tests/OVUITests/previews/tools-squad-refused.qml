import QtQuick
import Orvanta.UI
import "fixtures"

// The squad deployment form after the homeserver refused the send: the session is no longer
// valid.
Rectangle {
    readonly property bool ready: form.ready

    color: Style.color.canvas

    SquadFormSteps {
        id: form
        property bool sent: false
        filled: (menu, deployment) => {
            if (!form.sent) {
                menu.edit("name", "arena");
                deployment.expireTokens("@zhangwei:orvanta.local");
                menu.submit();
                form.sent = true;
            }
            return !menu.sending && menu.error !== "";
        }
    }
}
