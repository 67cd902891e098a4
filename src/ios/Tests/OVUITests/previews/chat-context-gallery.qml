import QtQuick
import Orvanta.UI
import "fixtures"

// The room context sheet of the team assistant's room, scrolled to its files: the gallery of the
// room's three images above the file rows.
Rectangle {
    readonly property bool ready: steps.ready

    color: Style.color.canvas

    DeploymentSteps {
        id: steps
        steps: [() => steps.openRoom("!leader-zhangwei:orvanta.local"), () => {
                steps.chat.openContext();
                sheet.open();
                return true;
            }, () => {
                const gallery = steps.find(sheet.contentItem, "chat.context.gallery");
                const heading = steps.find(sheet.contentItem, "chat.context.heading.files");
                if (!gallery || !gallery.item || !heading || !steps.find(gallery.item, "gallery.thumbnail.2"))
                    return false;
                const scroll = heading.parent.parent.parent;
                scroll.contentY = Math.min(heading.y, scroll.contentHeight - scroll.height);
                return true;
            }]
    }

    RoomContextSheet {
        id: sheet
        store: steps.store
        chat: steps.chat
    }
}
