import QtQuick
import QtTest
import Orvanta.Fixtures

// The Quick tests' test case: its waits are bounded by wall time, not by a count of turns of the
// event loop (which a loaded machine stretches without bound), and a wait that runs out fails
// naming what it waited for. A wait stuck inside one turn ends the program, naming it too.
TestCase {
    // The least time any wait allows: a state that comes at once on a quiet machine may take this
    // long on a loaded one. Only a state that never comes costs the whole bound; the waits' own
    // tests set it lower.
    property int leastBound: 30000

    // Where a failure is reported: the line of the test that waited.
    TestUtil {
        id: caller
    }

    function tryVerify(expressionFunction, timeout, msg) {
        const what = msg === undefined ? String(expressionFunction) : msg;
        const bound = Math.max(timeout || 5000, leastBound);
        const met = waitUntil(expressionFunction, bound, what);
        if (!qtest_results.verify(met, "waited " + bound + " ms for " + what, caller.callerFile(),
                                  caller.callerLine()))
            throw new Error("QtQuickTest::fail");
    }

    function tryCompare(obj, prop, value, timeout, msg) {
        const what = (msg === undefined ? "property " + prop : msg) + " to be "
                   + qtest_results.stringify(value);
        const bound = Math.max(timeout || 5000, leastBound);
        const met = waitUntil(() => qtest_compareInternal(obj[prop], value), bound, what);
        if (!qtest_results.compare(met, "waited " + bound + " ms for " + what,
                                   qtest_results.stringify(obj[prop]),
                                   qtest_results.stringify(value), caller.callerFile(),
                                   caller.callerLine()))
            throw new Error("QtQuickTest::fail");
    }

    function waitUntil(done, bound, what) {
        const deadline = Date.now() + bound;
        WaitWatchdog.arm(name + "::" + qtest_results.functionName + "(): " + what, bound);
        try {
            while (!done()) {
                const left = deadline - Date.now();
                if (left <= 0)
                    return false;
                wait(Math.min(50, left));
            }
            return true;
        } finally {
            WaitWatchdog.disarm();
        }
    }
}
