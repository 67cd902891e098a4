import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    id: scene
    width: 390
    height: 700

    StoreFixture {
        id: fixture
        Component.onCompleted: {
            fixture.connect("张伟", 1);
            fixture.join("!mgr:orvanta.local", "Orvanta 助手", {});
            fixture.join("!team:orvanta.local", "研发群", {});
            fixture.setManagers([{
                        "name": "default",
                        "roomID": "!mgr:orvanta.local",
                        "matrixUserID": "@default:orvanta.local"
                    }]);
            fixture.setTeams([{
                        "name": "dev",
                        "teamName": "研发团队",
                        "teamRoomID": "!team:orvanta.local"
                    }]);
            fixture.say("!team:orvanta.local", "@lina:orvanta.local", "**周报**已提交", 5);
            fixture.setCounts("!team:orvanta.local", 120, 2);
        }
    }

    TabPages {
        id: pages
        anchors.fill: parent
        store: fixture.store
    }

    WallClockTestCase {
        name: "HomePages"
        when: windowShown

        function init() {
            fixture.clearPath();
            pages.selected = 0;
        }

        function test_assistantRowOpensTheRoom() {
            const row = findChild(pages, "home.room:!mgr:orvanta.local.row");
            verify(row);
            compare(findChild(pages, "home.heading:平台助手").text, "平台助手");
            compare(findChild(row, row.objectName + ".summary").text, "暂无消息");
            verify(!findChild(row, row.objectName + ".time").visible);
            mouseClick(row);
            compare(fixture.path(), ["room:!mgr:orvanta.local"]);
            compare(fixture.store.error, "");
        }

        function test_teamRowShowsItsRoomAndOpensTheTeam() {
            pages.selected = 1;
            // The page is made when its tab is first selected, its rows at the next layout.
            tryVerify(() => findChild(pages, "home.heading:teams") !== null);
            compare(findChild(pages, "home.heading:teams").text, "已加入的团队");
            const row = findChild(pages, "home.team:dev.row");
            verify(row);
            tryVerify(() => row.width > 0 && row.visible);
            compare(findChild(row, row.objectName + ".title").text, "研发团队");
            compare(findChild(row, row.objectName + ".summary").text, "周报已提交");
            const unread = findChild(row, row.objectName + ".unread");
            verify(unread.visible);
            compare(unread.Accessible.name, "120 条未读消息");
            compare(findChild(row, row.objectName + ".mentions").text, "@2");
            compare(findChild(row, row.objectName + ".mentions").Accessible.name, "2 条提及");
            // The team room's mention reaches the team list's panel through the pages, but the
            // team row, which shows that room's own mention mark, does not count it.
            tryVerify(() => {
                const inbox = findChild(pages, "teams.list.inbox");
                return inbox !== null && inbox.visible;
            });
            verify(!findChild(row, row.objectName + ".pending").visible);
            mouseClick(row);
            compare(fixture.path(), ["team:dev"]);
        }

        // Each entry makes its own kind's view only: the invitation no room row, the rooms no
        // invitation.
        function test_anInvitationIsItsOwnEntry() {
            fixture.invite("!weekly:orvanta.local", "周报讨论", "@wangfang:orvanta.local");
            pages.selected = 1;
            tryVerify(() => findChild(pages, "invite.!weekly:orvanta.local") !== null
                      && findChild(pages, "invite.!weekly:orvanta.local").visible);
            const invite = findChild(pages, "invite.!weekly:orvanta.local");
            compare(findChild(invite, "invite.title").text, "周报讨论");
            verify(findChild(invite, "invite.accept").visible);
            compare(findChild(pages, "home.heading:invites").text, "房间邀请");
            verify(findChild(pages, "home.invite:!weekly:orvanta.local.row") === null);
            const row = findChild(pages, "home.team:dev.row");
            verify(row);
            verify(findChild(row, "invite.title") === null);
            verify(findChild(row, "invite.accept") === null);
        }

        function test_workbenchKeepsItsSubTabInTheStore() {
            pages.selected = 2;
            const tabs = findChild(pages, "workbench.tabs");
            tryVerify(() => findChild(tabs, "workbench.tabs.1") && findChild(tabs, "workbench.tabs.1").x > 0);
            mouseClick(findChild(tabs, "workbench.tabs.1"));
            compare(fixture.store.workspace, 1);
            verify(findChild(pages, "workbench.artifacts").visible);
            verify(!findChild(pages, "workbench.board").visible);
            verify(findChild(pages, "artifacts.team") !== null);
            pages.selected = 0;
            pages.selected = 2;
            tryVerify(() => findChild(pages, "workbench.artifacts") !== null);
            verify(findChild(pages, "workbench.artifacts").visible);
            verify(findChild(pages, "artifacts.sort") !== null);
            compare(findChild(findChild(pages, "workbench.tabs"), "workbench.tabs.1.indicator").visible, true);
            fixture.store.workspace = 0;
        }
    }
}
