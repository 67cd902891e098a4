import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    width: 390
    height: 844

    StoreFixture {
        id: fixture
    }

    TeamPage {
        id: page
        anchors.fill: parent
        store: fixture.store
    }

    WallClockTestCase {
        name: "TeamPage"
        when: windowShown

        function child(name) {
            return findChild(page, name);
        }

        function test_chatRowOpensTheTeamRoomUnderThePageTitle() {
            fixture.join("!team-dev:orvanta.local", "dev-room", {});
            fixture.setTeams([{
                        "name": "dev",
                        "teamRoomID": "!team-dev:orvanta.local",
                        "humanMembers": ["lina"]
                    }]);
            page.teamName = "dev";
            verify(!child("team.unavailable").visible);
            compare(child("team.title").text, "dev");
            compare(child("team.chat.title").text, "团队群聊");
            // No agents: the heading still shows with its count.
            compare(findChild(child("team.group.智能体"), "team.group.count").text, "0");
            compare(findChild(child("team.group.人类成员"), "team.group.count").text, "1");
            // The row is placed by the column's next layout pass.
            tryVerify(() => child("team.chat").width > 0);
            mouseClick(child("team.chat.button"));
            compare(fixture.path(), ["room:!team-dev:orvanta.local"]);
            compare(fixture.openedRoomName(), "dev");
        }

        function test_unknownTeamIsOutOfReach() {
            page.teamName = "nobody";
            verify(child("team.unavailable").visible);
            compare(child("team.unavailable").text, "团队已不可访问");
            verify(!child("team.title").visible);
        }
    }
}
