import QtQuick
import Orvanta.UI
import "fixtures"

// "我的文件": the personal area in tree mode with a folder open two levels deep.
Rectangle {
    id: root

    readonly property bool ready: steps.ready

    color: Style.color.surface

    DeploymentSteps {
        id: steps
        steps: [() => !browser.listing.loading && browser.listing.rows.rowCount() > 0, () => {
                browser.listing.toggleTree();
                browser.listing.tapFolder("任务文件");
                return true;
            }, () => browser.listing.rows.rowCount() > 4, () => {
                browser.listing.tapFolder("任务文件/登录页");
                return true;
            }, () => browser.listing.rows.rowCount() > 6]
    }

    FileBrowser {
        id: browser
        anchors.fill: parent
        anchors.topMargin: 8
        store: steps.store
    }
}
