import QtQuick
import Orvanta.UI
import "fixtures"

// The squad deployment form after a send whose outcome is not known: the retry keeps the request.
Rectangle {
    readonly property bool ready: form.ready

    color: Style.color.canvas

    SquadFormSteps {
        id: form
        property bool sent: false
        filled: (menu, deployment) => {
            if (!form.sent) {
                menu.edit("name", "arena");
                deployment.limitRate(true);
                menu.submit();
                form.sent = true;
            }
            return !menu.sending && menu.submitLabel === "以同一请求重试";
        }
    }
}
