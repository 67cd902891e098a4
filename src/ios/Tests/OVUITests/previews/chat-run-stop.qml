import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The assistant's private chat while its run waits on an approval: the run's row carries the stop.
Rectangle {
    id: page

    readonly property string room: "!worker-zhangwei:orvanta.local"
    readonly property string agent: "@worker-frontend:orvanta.local"

    color: Style.color.surface

    StoreFixture {
        id: fixture
    }

    RunFixture {
        id: runs
    }

    Component.onCompleted: {
        fixture.setWorkers([{
                    "name": "worker-frontend",
                    "matrixUserID": page.agent
                }]);
        fixture.join(page.room, "前端助手", {
                "@zhangwei:orvanta.local": "张伟",
                "@worker-frontend:orvanta.local": "前端助手"
            });
        fixture.say(page.room, "@zhangwei:orvanta.local", "请部署预览环境", 3);
        runs.post(fixture.store, page.room, "$running", page.agent, JSON.stringify({
                    "msgtype": "m.notice",
                    "body": "执行状态：进行中",
                    "com.orvanta.execution": {
                        "run_id": "run-deploy",
                        "status": "running",
                        "capabilities": ["stop", "steer"]
                    }
                }), 2);
        fixture.say(page.room, page.agent, "需要你的批准才能继续。", 1);
        fixture.showRoom(page.room, "前端助手");
    }

    ChatView {
        anchors.fill: parent
        store: fixture.store
        pathIndex: 0
    }
}
