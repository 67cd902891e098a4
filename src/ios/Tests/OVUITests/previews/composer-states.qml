import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The composer in its states, one above the other: the mention picker over a typed "@li", an
// attachment uploading, a failed send, and the list of messages queued behind a running agent.
Rectangle {
    id: preview
    color: Style.color.canvas

    readonly property string room: "!team-dev:orvanta.local"

    ComposerFixture {
        id: drafts
    }

    Column {
        anchors.fill: parent
        spacing: 8

        Repeater {
            model: 4

            delegate: Rectangle {
                id: slot

                required property int index

                width: parent ? parent.width : 0
                height: parent ? (parent.height - 24) / 4 : 0
                color: Style.color.surface
                clip: true

                StoreFixture {
                    id: fixture
                }

                ChatViewModel {
                    id: screen
                    visible: true
                }

                QueuedMessages {
                    anchors.bottom: composer.top
                    width: parent.width - 24
                    x: 12
                    visible: slot.index === 3
                    composer: composer.composer
                }

                ChatComposer {
                    id: composer
                    anchors.bottom: parent.bottom
                    width: parent.width
                    store: fixture.store
                    chat: screen
                }

                Component.onCompleted: {
                    fixture.join(preview.room, "移动端研发组", {
                        "@zhangwei:orvanta.local": "张伟",
                        "@lina:orvanta.local": "李娜",
                        "@lina:partner.example": "李娜",
                        "@wang:orvanta.local": "王强"
                    });
                    fixture.showRoom(preview.room, "移动端研发组");
                    screen.store = fixture.store;
                    screen.pathIndex = 0;
                    const key = preview.room + "|";
                    if (slot.index === 0) {
                        drafts.setDraft(fixture.store, key, {
                            "text": "@li"
                        });
                        composer.composer.toggleMentions();
                    } else if (slot.index === 1) {
                        drafts.setDraft(fixture.store, key, {
                            "text": "设计稿见附件",
                            "attachment": "登录页设计.pdf",
                            "bytes": 1843200,
                            "upload": 42
                        });
                    } else if (slot.index === 2) {
                        drafts.setDraft(fixture.store, key, {
                            "text": "今天下午三点评审",
                            "failed": true,
                            "error": "网络不可用，请检查网络连接。"
                        });
                    } else {
                        drafts.setQueue(fixture.store, preview.room, "@manager-default:orvanta.local",
                                        ["评审后把结论发到群里", "顺便更新任务状态", "再提醒测试同学"], 1);
                    }
                }
            }
        }
    }
}
