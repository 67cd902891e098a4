import QtQuick
import Orvanta.UI
import "fixtures"

// "我的文件": a folder of the personal area in the two-column grid, under its breadcrumb.
Rectangle {
    id: root

    readonly property bool ready: steps.ready

    color: Style.color.surface

    DeploymentSteps {
        id: steps
        steps: [() => !browser.listing.loading && browser.listing.rows.rowCount() > 0, () => {
                browser.listing.toggleGrid();
                browser.model.folder = ["任务文件", "登录页"];
                return true;
            }, () => !browser.listing.loading && browser.listing.rows.rowCount() > 1]
    }

    FileBrowser {
        id: browser
        anchors.fill: parent
        anchors.topMargin: 8
        store: steps.store
    }
}
