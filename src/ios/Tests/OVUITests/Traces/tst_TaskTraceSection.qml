import QtQuick
import QtQuick.Controls
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The trace section alone over a real store and the local test deployment's demo traces.
Item {
    id: scene
    // Tall enough for the whole unfolded panel, which is not in a scrolling view here.
    width: 390
    height: 1200

    DeploymentFixture {
        id: deployment
    }

    Component {
        id: sectionView

        TaskTraceSection {
            width: 390
        }
    }

    WallClockTestCase {
        name: "TaskTraceSection"
        when: windowShown

        function cleanup() {
            deployment.retireStores();
        }

        function section(task) {
            const store = deployment.signedInStore();
            tryVerify(() => store.signedIn && !store.loading && deployment.taskCount(store) > 0, 15000);
            return createTemporaryObject(sectionView, scene, {
                    "store": store,
                    "task": task
                });
        }

        function test_readsOpensAStepAndFoldsAway() {
            const view = section("dev/P-1/T-100");
            const action = findChild(view, "trace.action");
            compare(action.text, "查看 Trace");
            verify(!findChild(view, "trace.collapse").visible);
            mouseClick(action);
            tryVerify(() => findChild(view, "trace.summary") !== null, 20000);
            compare(action.text, "刷新 Trace");
            compare(findChild(view, "trace.summary.tokens").text, "模型用量 · 4900 Token（部分上报）");
            compare(findChild(view, "trace.missing").text, "2 个任务节点缺少 Trace");

            const run = findChild(view, "trace.run.run:run-ui-1");
            verify(run);
            // Tapped once the panel has laid it out under the agents, as a person sees it.
            const agents = findChild(view, "trace.summary");
            tryVerify(() => run.width > 0 && run.mapToItem(view, 0, 0).y > agents.mapToItem(view, 0, agents.height).y);
            waitForRendering(run);
            mouseClick(run);
            tryVerify(() => findChild(view, "trace.step.step:trace-ui-1|u2") !== null);
            const failed = findChild(view, "trace.step.step:trace-ui-1|u2");
            // The new rows are laid out on the next frame.
            tryVerify(() => failed.width > 0);
            mouseClick(failed);
            const sheet = findChild(view, "trace.detailsSheet");
            tryVerify(() => sheet.opened);
            tryVerify(() => findChild(sheet.contentItem, "trace.details.facts") !== null);
            const facts = findChild(sheet.contentItem, "trace.details.facts");
            compare(findChild(sheet.contentItem, "trace.details.name").text, "npm test");
            compare(facts.text, "工具执行 · 失败 · 15.0 秒");
            // Details that fit the sheet show no scroll rail.
            const scroll = findChild(sheet.contentItem, "trace.details.scroll");
            verify(scroll.contentHeight <= scroll.height, "details " + scroll.contentHeight + " high");
            compare(scroll.ScrollBar.vertical.contentItem.opacity, 0);
            sheet.close();
            tryVerify(() => !sheet.visible);

            mouseClick(findChild(view, "trace.collapse"));
            compare(action.text, "查看 Trace");
            tryVerify(() => findChild(view, "trace.summary") === null);
        }

        function test_faultyReportShowsTheErrorLine() {
            const view = section("dev/P-1/T-102");
            mouseClick(findChild(view, "trace.action"));
            tryCompare(findChild(view, "trace.error.text"), "text", "服务返回了无法识别的响应。", 20000);
            compare(findChild(view, "trace.action").text, "重试 Trace");
            verify(findChild(view, "trace.collapse").visible);
        }
    }
}
