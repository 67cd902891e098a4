import QtQuick
import Orvanta.UI
import "fixtures"

// The squad deployment form after a send with a team name that is no squad identifier.
Rectangle {
    readonly property bool ready: form.ready

    color: Style.color.canvas

    SquadFormSteps {
        id: form
        filled: menu => {
            menu.edit("name", "Bad Name");
            menu.submit();
            return menu.error !== "";
        }
    }
}
