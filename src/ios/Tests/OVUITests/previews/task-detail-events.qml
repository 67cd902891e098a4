import QtQuick
import "fixtures"

// The demo project's task: its traces and its event timeline once the nodes' events are read.
TaskDetailFixture {
    id: screen
    tab: 2
    extra: () => {
        const busy = screen.find(screen.view, "events.loading");
        return busy !== null && !busy.visible;
    }
}
