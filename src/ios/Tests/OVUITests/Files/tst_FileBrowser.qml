import QtQuick
import QtQuick.Controls
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The file-area browser and the artifact list over a real store and the local test deployment:
// folders and back, a team area after the dashboard sign-in, a search across pages, a pick, and
// an artifact down to its preview and its task.
Item {
    id: scene
    width: 390
    height: 844

    DeploymentFixture {
        id: deployment
    }

    Component {
        id: browserView

        FileBrowser {
            anchors.fill: parent
        }
    }

    Component {
        id: tabsView

        TabPages {
            anchors.fill: parent
        }
    }

    Component {
        id: pickerView

        PersonalFilesPicker {
            anchors.fill: parent
        }
    }

    QtObject {
        id: composer

        property var added: []

        function addReferences(files) {
            composer.added = composer.added.concat(files.map(file => file.displayName));
        }
    }

    Component {
        id: draftView

        Item {
            id: draft

            property AppStore store
            readonly property ComposerViewModel composer: composerModel

            anchors.fill: parent

            ChatViewModel {
                id: chatModel
                store: draft.store
                pathIndex: 0
            }

            ComposerViewModel {
                id: composerModel
                chat: chatModel
            }

            PersonalFilesPicker {
                anchors.fill: parent
                store: draft.store
                chat: chatModel
                composer: composerModel
            }
        }
    }

    Component {
        id: artifactsView

        Artifacts {
            anchors.fill: parent
        }
    }

    WallClockTestCase {
        name: "FileBrowser"
        when: windowShown

        function cleanup() {
            Environment.textSize = Environment.Large;
            deployment.retireStores();
        }

        function readyStore() {
            const store = deployment.signedInStore();
            tryVerify(() => store.signedIn && !store.loading && deployment.taskCount(store) > 0, 15000);
            return store;
        }

        function listing(view) {
            return findChild(view, "fileBrowser.listing").model;
        }

        function loaded(view) {
            tryVerify(() => !listing(view).loading, 10000);
        }

        function visibleChild(parent, name) {
            const item = findChild(parent, name);
            return item && item.visible ? item : null;
        }

        // Keys as a person types them; the test keyboard knows ASCII only.
        function typeInto(field, text) {
            mouseClick(field);
            for (const character of text)
                keyClick(character);
        }

        function test_theWorkbenchTabsShowTheArtifactsAndTheFileAreas() {
            const store = readyStore();
            const pages = createTemporaryObject(tabsView, scene, {
                    "store": store,
                    "selected": 2
                });
            const tabs = findChild(pages, "workbench.tabs");
            tryVerify(() => findChild(tabs, "workbench.tabs.2") && findChild(tabs, "workbench.tabs.2").x > 0);
            mouseClick(findChild(tabs, "workbench.tabs.1"));
            verify(findChild(pages, "workbench.artifacts").visible);
            tryVerify(() => visibleChild(pages, "artifacts.open.会员登录改版 · dev") !== null, 10000);
            mouseClick(findChild(tabs, "workbench.tabs.2"));
            verify(findChild(pages, "workbench.files").visible);
            verify(!findChild(pages, "workbench.artifacts").visible);
            tryVerify(() => visibleChild(pages, "fileListing.folder.任务文件") !== null, 10000);
            store.workspace = 0;
        }

        function test_browsesThePersonalAreaIntoAFolderAndBack() {
            const view = createTemporaryObject(browserView, scene, {
                    "store": readyStore()
                });
            compare(findChild(view, "fileBrowser.areaTitle").text, "个人文件");
            loaded(view);
            tryVerify(() => visibleChild(view, "fileListing.folder.任务文件") !== null);
            const folder = findChild(view, "fileListing.folder.任务文件");
            verify(!findChild(view, "fileListing.crumbs").visible);
            waitForRendering(view);
            mouseClick(folder);
            tryVerify(() => visibleChild(view, "fileListing.file.需求说明.md") !== null, 10000);
            verify(findChild(view, "fileListing.crumbs").visible);
            compare(findChild(view, "fileListing.crumb.0").text, "任务文件");
            verify(visibleChild(view, "fileListing.folder.登录页") !== null);
            waitForRendering(view);
            mouseClick(findChild(view, "fileListing.crumb.root"));
            tryVerify(() => visibleChild(view, "fileListing.folder.周报") !== null, 10000);
            verify(!findChild(view, "fileListing.crumbs").visible);
        }

        function test_aTeamAreaAsksForTheDashboardThenLists() {
            const view = createTemporaryObject(browserView, scene, {
                    "store": readyStore()
                });
            const area = findChild(view, "fileBrowser.area");
            mouseClick(area);
            const item = findChild(area.menu.contentItem, "fileBrowser.area.item.1");
            tryVerify(() => item && item.visible);
            mouseClick(item);
            compare(findChild(view, "fileBrowser.areaTitle").text, "研发团队");
            const dashboard = findChild(view, "fileBrowser.dashboard");
            verify(dashboard.visible);
            verify(!findChild(view, "fileBrowser.listing").visible);
            typeInto(findChild(dashboard, "dashboard.password"), "zhangwei-demo");
            mouseClick(findChild(dashboard, "dashboard.connect"));
            tryVerify(() => findChild(view, "fileBrowser.listing").visible, 10000);
            verify(!dashboard.visible);
            loaded(view);
            tryVerify(() => visibleChild(view, "fileListing.file.团队介绍.txt") !== null);
            verify(visibleChild(view, "fileListing.folder.任务文件") !== null);
            view.store.fileTeam = "";
        }

        function test_searchesEveryPageOfTheAreaAndShowsWhereFilesLie() {
            const view = createTemporaryObject(browserView, scene, {
                    "store": readyStore()
                });
            loaded(view);
            typeInto(findChild(view, "fileListing.search"), "login");
            verify(visibleChild(view, "fileListing.clear") !== null);
            verify(!findChild(view, "fileListing.tree").visible);
            loaded(view);
            // Login-Flow.txt is on the demo's second page of two.
            const source = visibleChild(view, "fileListing.source.Login-Flow.txt");
            verify(source !== null);
            compare(source.text, "个人文件 / 任务文件 / 登录页");
            compare(listing(view).rows.rowCount(), 1);
            typeInto(findChild(view, "fileListing.search"), "x");
            compare(findChild(view, "fileListing.empty").text, "此文件区中没有匹配项");
            mouseClick(findChild(view, "fileListing.clear"));
            tryVerify(() => visibleChild(view, "fileListing.folder.任务文件") !== null, 10000);
        }

        // Each picker opens a folder, shows its files as picks and hands the tapped one on.
        function test_aPickerHandsTheTappedFileOn_data() {
            return [{
                    "tag": "the browser's picker",
                    "folder": "聊天附件",
                    "file": "会议纪要.txt",
                    "open": store => {
                        const view = createTemporaryObject(browserView, scene, {
                                "store": store,
                                "picking": true
                            });
                        const picked = [];
                        view.picked.connect(file => picked.push(file.displayName));
                        return [view, () => picked];
                    }
                }, {
                    "tag": "the composer's picker",
                    "folder": "任务文件",
                    "file": "需求说明.md",
                    "open": store => {
                        composer.added = [];
                        const view = createTemporaryObject(pickerView, scene, {
                                "store": store,
                                "composer": composer
                            });
                        return [view, () => composer.added];
                    }
                }, {
                    "tag": "the draft's attachment",
                    "folder": "任务文件",
                    "file": "需求说明.md",
                    "open": store => {
                        deployment.openRoom(store, "!manager-zhangwei:orvanta.local");
                        const view = createTemporaryObject(draftView, scene, {
                                "store": store
                            });
                        return [view, () => [view.composer.attachmentName].filter(name => name !== "")];
                    }
                }];
        }

        function test_aPickerHandsTheTappedFileOn(data) {
            const store = readyStore();
            const [view, handed] = data.open(store);
            tryVerify(() => visibleChild(view, "fileListing.folder." + data.folder) !== null, 10000);
            waitForRendering(view);
            mouseClick(findChild(view, "fileListing.folder." + data.folder));
            tryVerify(() => visibleChild(view, "fileListing.pick." + data.file) !== null, 10000);
            verify(!findChild(view, "fileListing.file." + data.file).visible);
            compare(handed(), []);
            waitForRendering(view);
            mouseClick(findChild(view, "fileListing.pick." + data.file));
            tryVerify(() => handed().length > 0, 10000);
            compare(handed(), [data.file]);
            deployment.clearPath(store);
        }

        function test_theArtifactBreadcrumbShowsEveryStepWhole_data() {
            return [{
                    "tag": "default size",
                    "size": Environment.Large
                }, {
                    "tag": "accessibility size",
                    "size": Environment.Accessibility3
                }, {
                    "tag": "largest size",
                    "size": Environment.Accessibility5
                }];
        }

        function test_theArtifactBreadcrumbShowsEveryStepWhole(data) {
            const view = createTemporaryObject(artifactsView, scene, {
                    "store": readyStore()
                });
            tryVerify(() => view.model.complete, 10000);
            view.model.openGroup("dev/P-1");
            view.model.openTask("dev/P-1/T-100");
            Environment.textSize = data.size;
            const trail = findChild(view, "artifacts.crumbs");
            verify(trail.visible);
            waitForRendering(view);
            let right = 0;
            for (const name of ["artifacts.crumb.all", "artifacts.crumb.project", "artifacts.crumb.task"]) {
                const crumb = findChild(trail, name);
                const label = findChild(crumb, "crumbButton.label");
                verify(crumb.visible, name);
                verify(!label.truncated, name);
                verify(crumb.height >= 44, name);
                // The whole title lies inside the trail's clipped row, none of it cut off.
                const box = label.mapToItem(trail.contentItem, 0, 0, label.width, label.height);
                verify(box.y >= 0 && box.y + box.height <= trail.height, name);
                verify(box.x >= right, name);
                right = box.x + box.width;
            }
            // A trail wider than the screen scrolls as far as its last step.
            verify(right <= trail.contentWidth);
        }

        function test_anArtifactLeadsToItsPreviewAndItsTask() {
            const store = readyStore();
            const view = createTemporaryObject(artifactsView, scene, {
                    "store": store
                });
            tryVerify(() => view.model.rows.rowCount() > 1, 10000);
            tryVerify(() => visibleChild(view, "artifacts.open.会员登录改版 · dev") !== null, 10000);
            waitForRendering(view);
            mouseClick(findChild(view, "artifacts.open.会员登录改版 · dev"));
            tryVerify(() => visibleChild(view, "artifacts.open.会员登录改版") !== null, 10000);
            waitForRendering(view);
            mouseClick(findChild(view, "artifacts.open.会员登录改版"));
            compare(findChild(view, "artifacts.crumb.task").text, "任务文件");
            tryVerify(() => visibleChild(view, "artifacts.file.登录页截图.png") !== null, 10000);
            const row = findChild(view, "artifacts.file.登录页截图.png");
            waitForRendering(view);
            verify(row.metaItems.indexOf("实现登录页面") >= 0);
            mouseClick(row);
            tryVerify(() => visibleChild(Overlay.overlay, "artifact.origin") !== null, 10000);
            const link = findChild(Overlay.overlay, "artifact.origin");
            compare(link.Accessible.name, "节点 / 实现登录页面");
            const label = findChild(link, "artifact.origin.label");
            compare(label.text, "节点 / 实现登录页面");
            // At accessibility sizes the link shows only its kind; its name stays in full.
            Environment.textSize = Environment.Accessibility1;
            compare(label.text, "所属节点");
            compare(link.Accessible.name, "节点 / 实现登录页面");
            Environment.textSize = Environment.Large;
            // The test window's overlay has no size of its own, so the link is tapped directly.
            link.clicked();
            tryVerify(() => deployment.path(store).join() === "task:dev/P-1/T-100");
            deployment.clearPath(store);
            mouseClick(findChild(view, "artifacts.open.会员登录改版"));
            compare(deployment.path(store), ["task:dev/P-1/T-100"]);
            deployment.clearPath(store);
        }
    }
}
