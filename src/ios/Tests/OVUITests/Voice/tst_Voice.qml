import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    id: scene
    width: 390
    height: 844

    StoreFixture {
        id: fixture
    }

    VoiceFixture {
        id: voiceFixture
    }

    Component {
        id: dictation

        Column {
            id: column
            property AppStore store: null
            property alias chat: chatModel
            property alias composer: composerModel

            ChatViewModel {
                id: chatModel
                store: column.store
                pathIndex: 0
            }

            ComposerViewModel {
                id: composerModel
                chat: chatModel
            }

            VoiceStatus {
                width: column.width
                chat: chatModel
                composer: composerModel
            }

            // Without the composer's own states, which need a deployment.
            VoiceButton {
                chat: chatModel
            }
        }
    }

    WallClockTestCase {
        name: "Voice"
        when: windowShown

        readonly property string room: "!voice-test:orvanta.local"

        function init() {
            fixture.join(room, "语音", {
                "@zhangwei:orvanta.local": "张伟"
            });
            fixture.showRoom(room, "语音");
        }

        // The texts shown under `item`, visible ones only.
        function shownTexts(item) {
            if (item.visible === false)
                return [];
            let texts = typeof item.text === "string" ? [item.text] : [];
            const children = item.children;
            for (let at = 0; children && at < children.length; ++at)
                texts = texts.concat(shownTexts(children[at]));
            return texts;
        }

        function open(language) {
            voiceFixture.setLanguage(language);
            const view = createTemporaryObject(dictation, scene, {
                    "width": scene.width,
                    "store": fixture.store
                });
            verify(voiceFixture.feed(view.chat.voice, "coffee", true));
            return view;
        }

        function test_recordStopAndTranscriptInComposer() {
            const view = open("English");
            view.composer.setText("备注");
            const ended = voiceFixture.filesEnded;
            mouseClick(findChild(view, "voice.button"));
            const bar = findChild(view, "voice.recording");
            tryVerify(() => bar.visible);
            verify(!findChild(view, "voice.button").enabled);
            const timer = findChild(view, "voice.recording.timer");
            verify(timer.visible);
            verify(/^\d+:\d\d$/.test(timer.text));
            verify(findChild(view, "voice.recording.waveform").visible);
            // Words show while the file is still being heard.
            tryVerify(() => findChild(view, "voice.recording.transcript").text.length > 0, 30000);
            tryVerify(() => voiceFixture.filesEnded > ended, 30000);
            mouseClick(findChild(view, "voice.recording.stop"));
            tryVerify(() => view.composer.text.indexOf("would like") > 0, 30000);
            verify(view.composer.text.startsWith("备注 "), view.composer.text);
            tryVerify(() => !bar.visible);
            verify(findChild(view, "voice.button").enabled);
            verify(!findChild(view, "voice.status").visible);
        }

        function test_cancelAbandonsTheRecording() {
            const view = open("English");
            mouseClick(findChild(view, "voice.button"));
            const bar = findChild(view, "voice.recording");
            tryVerify(() => bar.visible);
            mouseClick(findChild(view, "voice.recording.cancel"));
            tryVerify(() => !bar.visible);
            compare(view.chat.voice.phase, 0);
            compare(view.composer.text, "");
        }

        // Chinese has no recogniser here: the sheet says so and offers another language, never
        // recognition away from the device.
        function test_chineseOpensTheSheetAndReportsTheLanguage() {
            const view = open("中文");
            mouseClick(findChild(view, "voice.button"));
            const sheet = findChild(view, "voice.sheet");
            tryVerify(() => sheet.opened);
            const notice = findChild(sheet.contentItem, "voice.sheet.notice");
            verify(notice.visible);
            compare(notice.text, "当前语言不支持语音识别，请切换语言。");
            verify(findChild(sheet.contentItem, "voice.sheet.languages").visible);
            verify(!findChild(sheet.contentItem, "voice.sheet.start").visible);
            const shown = shownTexts(sheet.contentItem);
            verify(!shown.some(text => text.includes("Apple") || text.includes("系统识别")), shown.join(" | "));
            verify(!findChild(sheet.contentItem, "voice.sheet.failure").visible);
            // Nothing was tried, so nothing failed: swiped away, the bar stays quiet.
            sheet.close();
            tryVerify(() => !sheet.visible);
            verify(!findChild(view, "voice.status").visible);
        }

        function test_aFailureInTheBarIsDismissed() {
            const view = open("English");
            voiceFixture.pose(view.chat.voice, view.chat.key, 0, "", "未找到麦克风，请连接麦克风后再试。", false);
            tryVerify(() => findChild(view, "voice.status").visible);
            compare(findChild(view, "voice.status.failure").text, "未找到麦克风，请连接麦克风后再试。");
            const dismiss = findChild(view, "voice.status.dismiss");
            compare(dismiss.Accessible.name, "关闭语音提示");
            mouseClick(dismiss);
            tryVerify(() => !findChild(view, "voice.status").visible);
        }

        function test_accessibilitySizePutsTheFailureOnItsOwnLine() {
            const view = open("English");
            voiceFixture.pose(view.chat.voice, view.chat.key, 0, "", "未找到麦克风，请连接麦克风后再试。", false);
            tryVerify(() => findChild(view, "voice.status").visible);
            const line = findChild(view, "voice.status.failureLine");
            verify(!line.visible);
            const before = Environment.textSize;
            Environment.textSize = Environment.Accessibility2;
            verify(line.visible);
            compare(line.text, "未找到麦克风，请连接麦克风后再试。");
            verify(!findChild(view, "voice.status.failure").visible);
            Environment.textSize = before;
            verify(!line.visible);
        }

        function test_sheetPickerSwitchesToEnglish() {
            const view = open("中文");
            mouseClick(findChild(view, "voice.button"));
            const sheet = findChild(view, "voice.sheet");
            tryVerify(() => sheet.opened);
            mouseClick(findChild(sheet.contentItem, "voice.sheet.languages.1"));
            const start = findChild(sheet.contentItem, "voice.sheet.start");
            tryCompare(start, "text", "开始录音");
            compare(findChild(sheet.contentItem, "voice.sheet.notice").text, "在设备上转写。首次录音需允许麦克风和语音识别。");
            mouseClick(start);
            tryVerify(() => !sheet.visible);
            tryVerify(() => findChild(view, "voice.recording").visible);
        }

        function test_longPressChoosesTheLanguage() {
            const view = open("中文");
            const button = findChild(view, "voice.button");
            const menu = findChild(view, "voice.languageMenu");
            // The press held long enough, as the button reports it, without waiting it out.
            button.pressAndHold();
            tryVerify(() => menu.opened);
            const english = findChild(menu.contentItem, "voice.languageMenu.English");
            verify(english !== null);
            mouseClick(english);
            tryVerify(() => !menu.visible);
            // The next tap dictates in English at once.
            mouseClick(button);
            tryVerify(() => findChild(view, "voice.recording").visible);
        }
    }
}
