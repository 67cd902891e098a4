import QtQuick
import QtTest
import Orvanta.UI

Item {
    id: scene
    width: 390
    height: 844

    SignInView {
        id: view
        anchors.fill: parent
    }

    SignalSpy {
        id: trustAnswers
        signalName: "answered"
    }

    TestCase {
        name: "SignIn"
        when: windowShown

        function field(name) {
            return findChild(view, "signIn." + name);
        }

        // Replaces the field's text the way a person does: focus, select all, type.
        function type(name, text) {
            const input = field(name);
            mouseClick(input);
            verify(input.activeFocus);
            keyClick(Qt.Key_A, Qt.ControlModifier);
            keyClick(Qt.Key_Delete);
            for (const character of text)
                keyClick(character);
            compare(input.text, text);
        }

        function fill(address, username, password) {
            type("address", address);
            type("username", username);
            type("password", password);
        }

        function test_buttonFollowsTheFields_data() {
            const address = "https://orvanta.example.com";
            return [{
                    "tag": "all set",
                    "address": address,
                    "username": "zhangwei",
                    "password": "secret",
                    "enabled": true
                }, {
                    "tag": "blank account",
                    "address": address,
                    "username": "  ",
                    "password": "secret",
                    "enabled": false
                }, {
                    "tag": "no password",
                    "address": address,
                    "username": "zhangwei",
                    "password": "",
                    "enabled": false
                }, {
                    "tag": "invalid address",
                    "address": "orvanta example",
                    "username": "zhangwei",
                    "password": "secret",
                    "enabled": false
                }];
        }

        function test_buttonFollowsTheFields(data) {
            fill(data.address, data.username, data.password);
            compare(field("submit").enabled, data.enabled);
        }

        function test_invalidAddressShowsItsIssueLine() {
            fill("orvanta example", "zhangwei", "secret");
            const line = field("issue.address");
            verify(line.visible);
            compare(line.text, "请输入有效的 HTTP 或 HTTPS 地址，检查主机名和端口。");
            verify(!field("submit").enabled);
            type("address", "https://orvanta.example.com");
            verify(!line.visible);
            verify(field("submit").enabled);
        }

        function test_escapeDismissesTheTrustPromptWithNo() {
            const prompt = findChild(view, "signIn.trust");
            verify(prompt);
            trustAnswers.target = prompt;
            trustAnswers.clear();
            prompt.open();
            tryCompare(prompt, "opened", true);
            keyClick(Qt.Key_Escape);
            tryCompare(prompt, "visible", false);
            compare(trustAnswers.count, 1);
            // Index 0 is "取消": the form passes index === 1 on as the trust answer.
            compare(trustAnswers.signalArguments[0][0], 0);
            compare(prompt.actions[0].text, "取消");
        }
    }
}
