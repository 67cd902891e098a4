import QtQuick
import QtQuick.Layouts
import Orvanta.UI
import Orvanta.Fixtures

// Invitation rows: named with a known inviter, unnamed without one, and after a failed answer.
Rectangle {
    color: Style.color.surface

    StoreFixture {
        id: fixture
        Component.onCompleted: {
            fixture.invite("!design:orvanta.local", "设计评审", "@lina:orvanta.local");
            fixture.invite("!a1b2c3:orvanta.local", "!a1b2c3:orvanta.local", "");
            fixture.invite("!weekly:orvanta.local", "周报讨论", "@wangfang:orvanta.local");
            fixture.failInvite("!weekly:orvanta.local", "暂时无法连接服务器，请检查服务地址和网络。");
        }
    }

    ColumnLayout {
        x: 16
        width: parent.width - 32
        spacing: 0

        InviteRow {
            Layout.fillWidth: true
            store: fixture.store
            roomID: "!design:orvanta.local"
        }

        InviteRow {
            Layout.fillWidth: true
            store: fixture.store
            roomID: "!a1b2c3:orvanta.local"
        }

        InviteRow {
            Layout.fillWidth: true
            store: fixture.store
            roomID: "!weekly:orvanta.local"
        }
    }
}
