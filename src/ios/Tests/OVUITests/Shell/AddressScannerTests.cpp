#include "AddressScannerTests.h"

#include "Shell/AddressScanner.h"
#include "Support/QRSupport.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>

using namespace QRSupport;

namespace {

using OptionalText = std::optional<QString>;
using Reports = QList<OptionalText>;

const QString kFirst = QStringLiteral("https://192.168.1.20:8443");
const QString kSecond = QStringLiteral("https://192.168.1.21:8443");

//! Offers the frame as a camera does, again and again, until the scanner reports or a bound.
bool offerUntilReported(AddressScanner& scanner, const QVideoFrame& frame, QSignalSpy& spy,
                        int times = 200) {
    for (int i = 0; i < times && spy.isEmpty(); ++i) {
        scanner.videoSink()->setVideoFrame(frame);
        spy.wait(25);
    }
    return !spy.isEmpty();
}

} // namespace

void AddressScannerTests::coordinatorCallsBackAtMostOnce_data() {
    QTest::addColumn<Reports>("reports");
    QTest::newRow("text, then another") << Reports{kFirst, kSecond};
    QTest::newRow("text, then none") << Reports{kFirst, std::nullopt};
    QTest::newRow("none, then text") << Reports{std::nullopt, kFirst};
    QTest::newRow("empty text, then text") << Reports{QString(), kFirst};
}

void AddressScannerTests::coordinatorCallsBackAtMostOnce() {
    QFETCH(Reports, reports);
    Reports calls;
    AddressScanner::Coordinator coordinator([&calls](OptionalText result) { calls << result; });
    for (const auto& report : reports)
        coordinator.report(report);
    QCOMPARE(calls, Reports{reports.front()});
    QVERIFY(!coordinator.callback);
}

void AddressScannerTests::firstCodeEndsTheScan() {
    AddressScanner scanner;
    QSignalSpy scanned(&scanner, &AddressScanner::scanned);
    QSignalSpy unavailable(&scanner, &AddressScanner::unavailable);
    QVERIFY(offerUntilReported(scanner, frame(code(kFirst)), scanned));
    QCOMPARE(scanned.takeFirst().at(0).toString(), kFirst);
    // Later frames start no reading at all: the scan is over.
    for (int i = 0; i < 5; ++i) {
        scanner.videoSink()->setVideoFrame(frame(code(kSecond)));
        QCoreApplication::processEvents();
    }
    QVERIFY(scanned.isEmpty());
    QCOMPARE(unavailable.count(), 0);
}

void AddressScannerTests::framesWithoutACodeGoOn() {
    AddressScanner scanner;
    QSignalSpy scanned(&scanner, &AddressScanner::scanned);
    QSignalSpy unavailable(&scanner, &AddressScanner::unavailable);
    QVERIFY(!offerUntilReported(scanner, frame(blank()), scanned, 10));
    QVERIFY(unavailable.isEmpty());
    QVERIFY(offerUntilReported(scanner, frame(code(kFirst)), scanned));
    QCOMPARE(scanned.takeFirst().at(0).toString(), kFirst);
}

void AddressScannerTests::codeWithoutTextIsTheEmptyText() {
    AddressScanner scanner;
    QSignalSpy scanned(&scanner, &AddressScanner::scanned);
    QVERIFY(offerUntilReported(scanner, frame(binaryCode()), scanned));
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
    scanner.videoSink()->setVideoFrame(frame(code(kFirst)));
    QCoreApplication::processEvents();
    QVERIFY(scanned.isEmpty());
    QCOMPARE(unavailable.count(), 1);
}

QTEST_MAIN(AddressScannerTests)
