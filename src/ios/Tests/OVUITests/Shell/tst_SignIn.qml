import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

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

    WallClockTestCase {
        name: "SignIn"
        when: windowShown

        function cleanup() {
            Environment.colorScheme = Environment.Light;
            Environment.textSize = Environment.Large;
        }

        function field(name) {
            return findChild(view, "signIn." + name);
        }

        // The contrast ratio of two opaque colours, 1 (none) to 21 (black on white).
        function contrast(first, second) {
            const luminance = colour => {
                const linear = channel => channel <= 0.03928 ? channel / 12.92 : Math.pow((channel + 0.055) / 1.055, 2.4);
                return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
            };
            const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
            return (light + 0.05) / (dark + 0.05);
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

        // The password's dots are text-sized, not a glyph as wide as a Chinese character.
        function test_thePasswordsDotsAreTextSized() {
            fill("https://orvanta.example.com", "zhangwei", "12345678");
            const password = field("password");
            waitForRendering(password);
            verify(password.contentWidth / 8 <= 0.6 * password.font.pixelSize,
                   "a dot " + password.contentWidth / 8 + " wide");
        }

        // A remembered address longer than its field shows from its first glyph, whole, once the
        // field is left; the largest text size makes the usual one that long.
        function test_aLongAddressShowsItsStartOutOfEditing() {
            Environment.textSize = Environment.Accessibility5;
            type("address", "https://orvanta-workspace.example.com:8443");
            const address = field("address");
            verify(address.contentWidth > address.width - address.leftPadding - address.rightPadding);
            // The form may still move as its address check settles: tap until the tap lands.
            tryVerify(() => {
                mouseClick(field("username"));
                return !address.activeFocus;
            });
            compare(address.cursorPosition, 0);
            const start = address.positionToRectangle(0);
            verify(start.x >= 0, "the first glyph starts at " + start.x);
        }

        // The backdrop is a night sky, dark around the header in both schemes.
        function test_theBackdropIsANightSky() {
            const image = grabImage(view);
            for (const [x, y] of [[10, 10], [10, 300], [view.width - 10, 20]]) {
                const colour = image.pixel(x, y);
                verify(contrast(colour, Qt.rgba(1, 1, 1, 1)) > 10, "the sky at " + x + ", " + y + " is " + colour);
            }
        }

        function test_cardKeepsItsLightLookInTheDarkScheme() {
            Environment.colorScheme = Environment.Dark;
            const card = field("card");
            for (const name of ["caption.address", "caption.username", "caption.password", "scan.symbol"])
                verify(contrast(field(name).color, card.color) >= 4.5, name + " stands out from the card");
            // The inputs stay light panels on the white card, with dark text.
            const input = field("address");
            verify(contrast(input.background.color, card.color) < 1.2);
            verify(contrast(input.color, input.background.color) >= 4.5);
        }

        // 14 points at the default size, growing as the subheadline style does (15 to 36 points).
        function test_captionsFollowTheTextSize() {
            for (const name of ["caption.username", "caption.password"])
                compare(field(name).font.pixelSize, 14);
            Environment.textSize = Environment.Accessibility3;
            for (const name of ["caption.username", "caption.password"])
                compare(field(name).font.pixelSize, Math.round(14 * 36 / 15));
        }

        function test_buttonLabelIsCentred() {
            const button = field("submit");
            const label = field("submit.label");
            tryVerify(() => button.width > 0 && label.width > 0);
            fuzzyCompare(label.mapToItem(button, label.width / 2, label.height / 2).x, button.width / 2, 1);
            fuzzyCompare(label.mapToItem(button, label.width / 2, label.height / 2).y, button.height / 2, 1);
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
