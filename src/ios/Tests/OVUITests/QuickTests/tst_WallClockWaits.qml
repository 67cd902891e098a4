import QtQuick
import QtTest
import Orvanta.Fixtures

// The Quick tests' waits hold their bound while every turn of the event loop is slow, as on a
// loaded machine: a wait of a second ends after a few slow turns, not after twenty.
Item {
    id: top

    property int turns: 0

    // Each turn of the event loop takes 400 ms of wall time while it runs.
    Timer {
        id: slowTurns

        interval: 1
        repeat: true
        onTriggered: {
            ++top.turns;
            const until = Date.now() + 400;
            while (Date.now() < until) {}
        }
    }

    Timer {
        id: change

        interval: 100
        onTriggered: target.text = "after"
    }

    QtObject {
        id: target

        property string text: "before"
    }

    WallClockTestCase {
        name: "WallClockWaits"
        when: windowShown
        leastBound: 0

        function init() {
            top.turns = 0;
            slowTurns.start();
        }

        function cleanup() {
            slowTurns.stop();
        }

        function test_aVerifyThatNeverHoldsEndsByItsBound() {
            expectFailContinue("", "the state never comes");
            tryVerify(() => false, 1000, "a state that never comes");
            // Counted by turns of 50 ms, the wait would have taken twenty of them.
            verify(top.turns <= 6, top.turns + " slow turns");
        }

        function test_aCompareThatNeverHoldsEndsByItsBound() {
            expectFailContinue("", "the text never changes");
            tryCompare(target, "text", "after", 1000);
            verify(top.turns <= 6, top.turns + " slow turns");
        }

        function test_aStateThatComesEndsTheWait() {
            change.start();
            tryCompare(target, "text", "after", 1000);
            target.text = "before";
        }
    }
}
