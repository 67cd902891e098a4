import QtQuick
import Orvanta.UI

// The sign-in form on the night backdrop: the deployment's address, the account and the password,
// the failure line of the last attempt under its field, and the root-certificate trust prompt.
NightBackdrop {
    id: root

    property alias store: model.store

    SignInViewModel {
        id: model
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        clip: true

        Column {
            id: form
            width: Math.min(480, root.width) - 48
            x: (root.width - width) / 2
            y: 24
            spacing: 12

            Column {
                width: parent.width
                topPadding: 16
                bottomPadding: 20
                spacing: 12

                OrvantaMark {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 52
                    whiteBackground: true
                }

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Orvanta"
                    font: Style.font.heading
                    color: "white"
                    Accessible.role: Accessible.Heading
                }
            }

            SignInCard {
                id: card
                width: parent.width
                model: model
            }

            Column {
                width: parent.width
                topPadding: 14
                bottomPadding: 14
                spacing: 6

                Text {
                    id: tagline
                    width: parent.width
                    readonly property string oneLine: "随时随地，连接你的7*24 Agent助手团队"
                    text: taglineMetrics.width <= width ? oneLine : "随时随地，连接你的\n7*24 Agent助手团队"
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: "white"

                    TextMetrics {
                        id: taglineMetrics
                        font: tagline.font
                        text: tagline.oneLine
                    }
                }

                Text {
                    width: parent.width
                    text: "人与Agent团队，协作进化"
                    horizontalAlignment: Text.AlignHCenter
                    font: Style.font.meta
                    color: "#DDE9E9"
                }
            }
        }
    }

    Alert {
        id: trust
        objectName: "signIn.trust"
        title: model.trustTitle
        message: model.trustMessage
        actions: [
            {
                "text": "取消",
                "role": "cancel"
            },
            {
                "text": "信任并登录"
            }
        ]
        // Closing by Esc or a tap outside answers as "取消" does.
        onAnswered: index => model.resolveTrust(index === 1)
    }

    Connections {
        target: model
        function onTrustPromptChanged() {
            if (model.trustPromptVisible)
                trust.open();
            else
                trust.close();
        }
        function onStateChanged() {
            if (model.controllerIssue !== "" || model.matrixIssue !== "")
                root.reveal(card.addressIssue);
            else if (model.credentialsIssue !== "")
                root.reveal(card.credentialsIssue);
        }
    }

    // The failure line's vertical centre goes to the middle of the screen, without animation.
    function reveal(line) {
        const point = line.mapToItem(scroller.contentItem, 0, line.height / 2);
        scroller.contentY = Math.max(0, Math.min(point.y - scroller.height / 2, scroller.contentHeight - scroller.height));
    }
}
