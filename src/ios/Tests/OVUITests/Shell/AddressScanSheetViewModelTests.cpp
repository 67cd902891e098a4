/*
 * Drives the view model of the address scan sheet through its two sources, the live camera and a
 * chosen photo. The camera is simulated by calling cameraChecked(), liveText() and
 * liveUnavailable(); a photo goes through choosePhoto() and then photoChosen(), which starts a
 * reading in the background. A text that was found leaves through the result signal, while a photo
 * that fails leaves a message instead. From choosing until the reading ends, the photo has
 * priority and live events are dropped. Tests that expect no result run the event loop first, so
 * that a late one would be noticed.
 */
#include "AddressScanSheetViewModelTests.h"

#include "Shell/AddressScanSheetViewModel.h"
#include "Support/QRSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace QRSupport;

namespace {

const QString kAddress = QStringLiteral("https://192.168.1.20:8443");
const QString kLoadFailed = QStringLiteral("无法读取照片，请重新选择。");
const QString kNoCode = QStringLiteral("请选择只包含一个清晰地址二维码的照片。");

// Created on first use and shared by all tests, so photos with different contents need different
// names. The folder is removed when the program ends.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

//! A photo file in the test's folder.
QUrl photo(const QString& name, const QByteArray& data) {
    const QString path = folder().filePath(name);
    QFile file(path);
    // A short write counts as a failure too. On success the file is closed on return, which
    // flushes it before the model opens it; on failure the URL is empty.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return QUrl::fromLocalFile(path);
}

enum class Camera { Checking, Ready, Unavailable };

// Checking means that cameraChecked() has not been called yet, so the model is left as
// constructed.
void setUp(AddressScanSheetViewModel& model, Camera camera) {
    if (camera != Camera::Checking)
        model.cameraChecked(camera == Camera::Ready);
}

//! Waits until the chosen photo has been read.
bool read(AddressScanSheetViewModel& model) {
    // Returns false after ten seconds. Call it only after photoChosen(): with no reading under way
    // it returns true at once.
    return QTest::qWaitFor([&model] { return !model.reading(); }, 10000);
}

} // namespace

// Stands outside the anonymous namespace because the macro specialises a template in the global
// one.
Q_DECLARE_METATYPE(Camera)

void AddressScanSheetViewModelTests::initTestCase() {
    QVERIFY(folder().isValid());
}

// At most one of indicator, unavailable notice and scanner is expected in a row, and none while
// the camera is being checked or covered by the picker.
void AddressScanSheetViewModelTests::scannerAreaShowsOneThing_data() {
    QTest::addColumn<Camera>("camera");
    QTest::addColumn<bool>("choosing");
    QTest::addColumn<bool>("reading");
    QTest::addColumn<bool>("indicator");
    QTest::addColumn<bool>("unavailable");
    QTest::addColumn<bool>("scanner");
    QTest::newRow("checking") << Camera::Checking << false << false << false << false << false;
    QTest::newRow("live") << Camera::Ready << false << false << false << false << true;
    QTest::newRow("unavailable") << Camera::Unavailable << false << false << false << true << false;
    QTest::newRow("choosing over the camera")
        << Camera::Ready << true << false << false << false << false;
    // The notice stays behind the picker, whereas the live scanner in the row above is taken away.
    QTest::newRow("choosing without a camera")
        << Camera::Unavailable << true << false << false << true << false;
    QTest::newRow("reading over the camera")
        << Camera::Ready << false << true << true << false << false;
    // Once a photo is being read, the indicator replaces the notice as well.
    QTest::newRow("reading without a camera")
        << Camera::Unavailable << false << true << true << false << false;
    QTest::newRow("reading while checking")
        << Camera::Checking << false << true << true << false << false;
}

void AddressScanSheetViewModelTests::scannerAreaShowsOneThing() {
    QFETCH(Camera, camera);
    QFETCH(bool, choosing);
    QFETCH(bool, reading);
    QFETCH(bool, indicator);
    QFETCH(bool, unavailable);
    QFETCH(bool, scanner);
    AddressScanSheetViewModel model;
    setUp(model, camera);
    // A reading is reached through the picker, so those rows open it too; photoChosen() then ends
    // the choosing, which is why their choosing column is false.
    if (choosing || reading)
        model.choosePhoto();
    if (reading)
        model.photoChosen(photo(QStringLiteral("blank.png"), file(blank())));
    // The event loop has not run since photoChosen(), so the reading still counts as under way.
    QCOMPARE(model.choosing(), choosing);
    QCOMPARE(model.indicatorVisible(), indicator);
    QCOMPARE(model.cameraUnavailableVisible(), unavailable);
    QCOMPARE(model.scannerVisible(), scanner);
    QCOMPARE(model.photoButtonEnabled(), !reading);
}

void AddressScanSheetViewModelTests::liveResultsWaitForNoPhoto_data() {
    QTest::addColumn<bool>("reading");
    QTest::newRow("picker open") << false;
    QTest::newRow("photo being read") << true;
}

// A camera event that arrives while the picker is open or a photo is being read must neither close
// the sheet with a result nor switch the camera off.
void AddressScanSheetViewModelTests::liveResultsWaitForNoPhoto() {
    QFETCH(bool, reading);
    AddressScanSheetViewModel model;
    QSignalSpy results(&model, &AddressScanSheetViewModel::result);
    model.cameraChecked(true);
    model.choosePhoto();
    if (reading)
        model.photoChosen(photo(QStringLiteral("none.png"), file(blank())));
    // Both kinds of live event are sent; the checks below show that neither left a trace.
    model.liveText(kAddress);
    model.liveUnavailable();
    if (reading) {
        QVERIFY(read(model));
        QCOMPARE(model.message(), kNoCode);
    } else {
        model.pickerClosed();
    }
    // A result might be delivered through the event loop, so an empty spy proves something only
    // after this.
    QCoreApplication::processEvents();
    QVERIFY(results.isEmpty());
    QCOMPARE(model.cameraReady(), std::optional<bool>(true));
    QVERIFY(model.scannerVisible());
}

void AddressScanSheetViewModelTests::liveTextIsPassedOn_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("address") << kAddress;
    // The model does not judge the text: an empty one or "hello" is passed on like an address.
    QTest::newRow("empty, from a code without text") << QString();
    QTest::newRow("no address payload") << QStringLiteral("hello");
}

void AddressScanSheetViewModelTests::liveTextIsPassedOn() {
    QFETCH(QString, text);
    AddressScanSheetViewModel model;
    QSignalSpy results(&model, &AddressScanSheetViewModel::result);
    model.cameraChecked(true);
    model.liveText(text);
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.takeFirst().at(0).toString(), text);
}

// When the camera fails while live, the unavailable notice takes the scanner's place. No message
// or result appears, and choosing a photo remains possible.
void AddressScanSheetViewModelTests::liveFailureTurnsTheCameraOff() {
    AddressScanSheetViewModel model;
    QSignalSpy results(&model, &AddressScanSheetViewModel::result);
    model.cameraChecked(true);
    model.liveUnavailable();
    QCOMPARE(model.cameraReady(), std::optional<bool>(false));
    QVERIFY(!model.scannerVisible());
    QVERIFY(model.cameraUnavailableVisible());
    QVERIFY(model.photoButtonEnabled());
    QVERIFY(model.message().isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(results.isEmpty());
}

void AddressScanSheetViewModelTests::photoWithACodeIsPassedOn() {
    AddressScanSheetViewModel model;
    QSignalSpy results(&model, &AddressScanSheetViewModel::result);
    // Without a camera, a photo is still a complete way to get an address.
    model.cameraChecked(false);
    model.choosePhoto();
    model.photoChosen(photo(QStringLiteral("code.png"), file(code(kAddress))));
    QVERIFY(model.reading());
    // The spy has to be waiting when the signal comes; this works because the result is delivered
    // while wait() runs the event loop.
    QVERIFY(results.wait(10000));
    QCOMPARE(results.takeFirst().at(0).toString(), kAddress);
    QVERIFY(model.message().isEmpty());
}

// The two messages separate a file that can't be loaded from one that loads but does not yield
// exactly one code.
void AddressScanSheetViewModelTests::photoFailureTexts_data() {
    QTest::addColumn<QUrl>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QUrl::fromLocalFile(folder().filePath("gone.png"))
                                  << kLoadFailed;
    QTest::newRow("folder") << QUrl::fromLocalFile(folder().path()) << kLoadFailed;
    QTest::newRow("not a file") << QUrl(QStringLiteral("https://example.com/a.png")) << kLoadFailed;
    // The bytes can be read, so this counts as a photo without a code and not as a loading
    // failure.
    QTest::newRow("no image") << photo(QStringLiteral("garbage.png"), QByteArray("not an image"))
                              << kNoCode;
    QTest::newRow("no code") << photo(QStringLiteral("blank.png"), file(blank())) << kNoCode;
    QTest::newRow("two codes") << photo(QStringLiteral("two.png"),
                                        file(sideBySide(code(kAddress), code(kAddress))))
                               << kNoCode;
}

void AddressScanSheetViewModelTests::photoFailureTexts() {
    QFETCH(QUrl, file);
    QFETCH(QString, message);
    AddressScanSheetViewModel model;
    QSignalSpy results(&model, &AddressScanSheetViewModel::result);
    model.cameraChecked(true);
    model.choosePhoto();
    model.photoChosen(file);
    // The failure is known only once the reading ends, so the message can't be checked sooner.
    QVERIFY(read(model));
    QCOMPARE(model.message(), message);
    QVERIFY(results.isEmpty());
    // The camera comes back, and the message stays until another failure.
    QVERIFY(model.scannerVisible());
    QVERIFY(!model.indicatorVisible());
    QVERIFY(model.photoButtonEnabled());
    // With the reading over, this event takes effect again, but a camera failure does not replace
    // the photo's message.
    model.liveUnavailable();
    QCOMPARE(model.message(), message);
}

// Closing the picker without a choice restores the state before it, with no reading and no
// message.
void AddressScanSheetViewModelTests::closedPickerGoesBack() {
    AddressScanSheetViewModel model;
    model.cameraChecked(true);
    model.choosePhoto();
    QVERIFY(!model.scannerVisible());
    model.pickerClosed();
    QVERIFY(!model.choosing());
    QVERIFY(model.scannerVisible());
}

// The first photo holds a code and the second does not, so a result could come only from the
// reading that was replaced.
void AddressScanSheetViewModelTests::newerPhotoDropsTheEarlierReading() {
    AddressScanSheetViewModel model;
    QSignalSpy results(&model, &AddressScanSheetViewModel::result);
    model.cameraChecked(false);
    model.choosePhoto();
    model.photoChosen(photo(QStringLiteral("first.png"), file(code(kAddress))));
    // Chosen while the first reading is under way; from here on the model follows this photo
    // alone.
    model.photoChosen(photo(QStringLiteral("second.png"), file(blank())));
    QVERIFY(read(model));
    QCOMPARE(model.message(), kNoCode);
    // Once the earlier reading has finished as well, still nothing came of it.
    QThreadPool::globalInstance()->waitForDone();
    // The order matters: the pool has to finish first, or a result posted by the earlier reading
    // might not be in the queue yet when it is emptied.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(results.count(), 0);
    QCOMPARE(model.message(), kNoCode);
}

QTEST_MAIN(AddressScanSheetViewModelTests)
