/*
 * Checks the reading of QR codes at two levels. addressQRCode() takes the bytes of a photo and
 * gives a text only if the picture holds exactly one code and that code has text. qrCodes() takes
 * a decoded image and returns an entry for each code, empty where there is no text. The pictures
 * are generated by QRSupport.
 */
#include "AddressQRCodeTests.h"

#include "Shell/AddressQRCode.h"
#include "Support/QRSupport.h"

#include <QTest>
#include <QTransform>

using namespace QRSupport;

namespace {

const QString kAddress =
    QStringLiteral("https://192.168.1.20:8443#ov-ca-sha256=") + QString(64, u'A');
const QString kOther = QStringLiteral("https://10.0.0.7:8443");

using OptionalText = std::optional<QString>;

} // namespace

void AddressQRCodeTests::readsTheOneCodeOfAPhoto_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<OptionalText>("text");
    QTest::newRow("png") << file(code(kAddress)) << OptionalText(kAddress);
    QTest::newRow("jpeg") << file(code(kAddress), "JPEG") << OptionalText(kAddress);
    QTest::newRow("small code in a large photo")
        << file(sideBySide(blank(900, 1200), code(kAddress, 160))) << OptionalText(kAddress);
    // EXIF orientation 6 asks the viewer for a quarter turn clockwise, which undoes the rotation
    // by -90 degrees.
    QTest::newRow("turned, with its EXIF orientation")
        << jpegWithOrientation(code(kAddress).transformed(QTransform().rotate(-90)), 6)
        << OptionalText(kAddress);
    QTest::newRow("no code") << file(blank()) << OptionalText();
    QTest::newRow("two codes") << file(sideBySide(code(kAddress), code(kOther))) << OptionalText();
    // Two codes are refused even when they agree.
    QTest::newRow("two equal codes")
        << file(sideBySide(code(kAddress), code(kAddress))) << OptionalText();
    QTest::newRow("code without text") << file(binaryCode()) << OptionalText();
    // Starts with the PNG signature, so it is decoding that has to fail.
    QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n not really", 20) << OptionalText();
    QTest::newRow("nothing") << QByteArray() << OptionalText();
}

void AddressQRCodeTests::readsTheOneCodeOfAPhoto() {
    QFETCH(QByteArray, data);
    QFETCH(OptionalText, text);
    QCOMPARE(addressQRCode(data), text);
}

void AddressQRCodeTests::codesOfAFrame() {
    // A live frame passes on every code, and says which carry no text.
    const auto codes = qrCodes(sideBySide(code(kOther), binaryCode()));
    QCOMPARE(codes.size(), 2);
    // Looked up by content, as the order of the codes is left open.
    QVERIFY(codes.contains(OptionalText(kOther)));
    QVERIFY(codes.contains(OptionalText()));
    QVERIFY(qrCodes(blank()).isEmpty());
    QVERIFY(qrCodes(QImage()).isEmpty());
}

QTEST_GUILESS_MAIN(AddressQRCodeTests)
