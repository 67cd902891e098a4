import QtQuick
import QtQuick.Layouts
import Orvanta.UI
import Orvanta.Fixtures

// The team page of a development squad: two people, a leader and three workers.
Rectangle {
    color: Style.color.surface

    StoreFixture {
        id: fixture
        Component.onCompleted: {
            fixture.join("!team-dev:orvanta.local", "研发组", {
                "@zhangwei:orvanta.local": "张伟",
                "@lina:orvanta.local": "李娜"
            });
            fixture.say("!team-dev:orvanta.local", "@lina:orvanta.local", "登录页的接口联调已完成，请大家验收。", 12);
            fixture.setCounts("!team-dev:orvanta.local", 2, 0);
            fixture.setWorkers([{
                        "name": "dev-reviewer",
                        "runtime": "claudecode",
                        "team": "dev",
                        "skills": ["dev-squad-reviewer"]
                    }]);
            fixture.setTeams([{
                        "name": "dev",
                        "teamName": "移动端研发组",
                        "teamRoomID": "!team-dev:orvanta.local",
                        "admin": {
                            "name": "zhangwei",
                            "matrixUserId": "@zhangwei:orvanta.local"
                        },
                        "humanMembers": ["lina"],
                        "leaderName": "dev-leader",
                        "workerMembers": [{
                                "name": "dev-leader",
                                "runtime": "zudar",
                                "skills": ["dev-squad-leader"]
                            }, {
                                "name": "dev-developer",
                                "runtime": "hermes",
                                "skills": ["dev-squad-developer"]
                            }, {
                                "name": "dev-tester",
                                "runtime": "openclaw",
                                "skills": ["dev-squad-tester"]
                            }],
                        "workerNames": ["dev-reviewer"]
                    }]);
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DetailBar {
            Layout.fillWidth: true
            title: "团队详情"
        }

        TeamPage {
            Layout.fillWidth: true
            Layout.fillHeight: true
            store: fixture.store
            teamName: "dev"
        }
    }
}
