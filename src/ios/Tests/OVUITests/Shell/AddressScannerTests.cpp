/*
 * Feeds prepared video frames to the scanner in place of a camera and checks what its signals
 * carry. The scanner tests put spies on the signals, push frames through `offer`, which returns
 * once the reading is over, and then count. The coordinator is tested apart, by calling it
 * directly. Several cases check that the first result ends the scan and nothing follows it.
 */
#include "AddressScannerTests.h"

#include "Shell/AddressScanner.h"
#include "Support/QRSupport.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace QRSupport;

namespace {

using OptionalText = std::optional<QString>;
using Reports = QList<OptionalText>;

const QString kFirst = QStringLiteral("https://192.168.1.20:8443");
const QString kSecond = QStringLiteral("https://192.168.1.21:8443");

//! Offers the frame as a camera does and returns once the scanner has read it.
void offer(AddressScanner& scanner, const QVideoFrame& frame) {
    scanner.videoSink()->setVideoFrame(frame);
    // The reading runs in the pool and hands its codes back through a posted event.
    QThreadPool::globalInstance()->waitForDone();
    // Has to come after the wait: called earlier, it could find no event posted yet, and the
    // signal counts would be read too soon.
    QCoreApplication::sendPostedEvents();
}

} // namespace

void AddressScannerTests::coordinatorCallsBackAtMostOnce_data() {
    QTest::addColumn<Reports>("reports");
    QTest::newRow("text, then another") << Reports{kFirst, kSecond};
    QTest::newRow("text, then none") << Reports{kFirst, std::nullopt};
    QTest::newRow("none, then text") << Reports{std::nullopt, kFirst};
    // An empty string is still a value, unlike `std::nullopt`, and uses up the single call just
    // the same.
    QTest::newRow("empty text, then text") << Reports{QString(), kFirst};
}

void AddressScannerTests::coordinatorCallsBackAtMostOnce() {
    QFETCH(Reports, reports);
    Reports calls;
    AddressScanner::Coordinator coordinator([&calls](OptionalText result) { calls << result; });
    for (const auto& report : reports)
        coordinator.report(report);
    // For {nullopt, kFirst} the calls must be {nullopt}: the first report counts even without a
    // text, and a later text does not replace it.
    QCOMPARE(calls, Reports{reports.front()});
    QVERIFY(!coordinator.callback);
}

void AddressScannerTests::firstCodeEndsTheScan() {
    AddressScanner scanner;
    QSignalSpy scanned(&scanner, &AddressScanner::scanned);
    QSignalSpy unavailable(&scanner, &AddressScanner::unavailable);
    offer(scanner, frame(code(kFirst)));
    QCOMPARE(scanned.count(), 1);
    // `takeFirst` also removes the record, so the emptiness check below sees only signals sent
    // after this one.
    QCOMPARE(scanned.takeFirst().at(0).toString(), kFirst);
    // Later frames are read to no end: the scan is over.
    offer(scanner, frame(code(kSecond)));
    offer(scanner, frame(code(kSecond)));
    QVERIFY(scanned.isEmpty());
    QCOMPARE(unavailable.count(), 0);
}

void AddressScannerTests::framesWithoutACodeGoOn() {
    AddressScanner scanner;
    QSignalSpy scanned(&scanner, &AddressScanner::scanned);
    QSignalSpy unavailable(&scanner, &AddressScanner::unavailable);
    // A frame without a code must not use up the one result, or the code offered afterwards would
    // go unreported.
    offer(scanner, frame(blank()));
    offer(scanner, frame(blank()));
    QVERIFY(scanned.isEmpty());
    QVERIFY(unavailable.isEmpty());
    offer(scanner, frame(code(kFirst)));
    QCOMPARE(scanned.count(), 1);
    QCOMPARE(scanned.takeFirst().at(0).toString(), kFirst);
}

void AddressScannerTests::codeWithoutTextIsTheEmptyText() {
    AddressScanner scanner;
    QSignalSpy scanned(&scanner, &AddressScanner::scanned);
    offer(scanner, frame(binaryCode()));
    QCOMPARE(scanned.count(), 1);
    // Qt treats null and empty strings as equal here; it is the count above that shows a report
    // was made.
    QCOMPARE(scanned.takeFirst().at(0).toString(), QString());
}

void AddressScannerTests::noCameraReportsUnavailableOnce() {
    if (!QMediaDevices::videoInputs().isEmpty())
        QSKIP("this machine has a camera");
    AddressScanner scanner;
    QSignalSpy scanned(&scanner, &AddressScanner::scanned);
    QSignalSpy unavailable(&scanner, &AddressScanner::unavailable);
    scanner.startScanning();
    QCOMPARE(unavailable.count(), 1);
    scanner.startScanning();
    // Once the scan has ended as unavailable, even a readable frame must not bring a result.
    offer(scanner, frame(code(kFirst)));
    QVERIFY(scanned.isEmpty());
    QCOMPARE(unavailable.count(), 1);
}

QTEST_MAIN(AddressScannerTests)
