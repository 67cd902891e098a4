import QtQuick
import Orvanta.UI
import "fixtures"

// "我的文件": a search across the personal area's pages, each result with where it lies.
Rectangle {
    id: root

    readonly property bool ready: steps.ready

    color: Style.color.surface

    DeploymentSteps {
        id: steps
        steps: [() => !browser.listing.loading, () => {
                browser.listing.search = "登录";
                return true;
            }, () => !browser.listing.loading && browser.listing.rows.rowCount() > 0]
    }

    FileBrowser {
        id: browser
        anchors.fill: parent
        anchors.topMargin: 8
        store: steps.store
    }
}
