#pragma once

// QR codes drawn with zxing's own writer for the scan tests, as images, files and video frames.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QtEndian>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstring>
#include <string>

namespace QRSupport {

inline QImage fromMatrix(const ZXing::BitMatrix& matrix) {
    QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? 0xff000000 : 0xffffffff);
    return image;
}

//! A QR code of the text on white, with a quiet zone around it.
inline QImage code(const QString& text, int size = 240) {
    return fromMatrix(ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                          .setMargin(4)
                          .encode(text.toStdString(), size, size));
}

//! A QR code of raw bytes that are no text.
inline QImage binaryCode(int size = 240) {
    return fromMatrix(ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                          .setEncoding(ZXing::CharacterSet::BINARY)
                          .setMargin(4)
                          .encode(std::wstring(L"\x00ff\x00fe\x0001\x0080\x0099"), size, size));
}

inline QImage blank(int width = 240, int height = 240) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

inline QImage sideBySide(const QImage& left, const QImage& right) {
    QImage image = blank(left.width() + right.width() + 40, qMax(left.height(), right.height()));
    QPainter painter(&image);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width() + 40, 0, right);
    return image;
}

inline QByteArray file(const QImage& image, const char* format = "PNG") {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return data;
}

//! A JPEG whose pixels are stored turned, with the EXIF orientation that turns them back.
inline QByteArray jpegWithOrientation(const QImage& stored, quint16 orientation) {
    QByteArray jpeg = file(stored, "JPEG");
    QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08", 14);
    const char entryCount[2] = {0, 1};
    exif.append(entryCount, 2);
    const char tag[8] = {0x01, 0x12, 0, 3, 0, 0, 0, 1}; // orientation, SHORT, one value
    exif.append(tag, 8);
    char value[4] = {0, 0, 0, 0};
    qToBigEndian(orientation, value);
    exif.append(value, 4);
    exif.append(QByteArray(4, '\0')); // no next IFD
    QByteArray segment("\xff\xe1", 2);
    char length[2];
    qToBigEndian(quint16(exif.size() + 2), length);
    segment.append(length, 2);
    segment.append(exif);
    jpeg.insert(2, segment); // right after the start-of-image marker
    return jpeg;
}

//! A camera-like frame holding the image.
inline QVideoFrame frame(const QImage& image) {
    const QImage bgra = image.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(bgra.size(), QVideoFrameFormat::Format_BGRA8888));
    frame.map(QVideoFrame::WriteOnly);
    for (int y = 0; y < bgra.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), bgra.constScanLine(y),
                    size_t(bgra.width()) * 4);
    frame.unmap();
    return frame;
}

} // namespace QRSupport
