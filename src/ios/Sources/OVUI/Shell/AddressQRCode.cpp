/*
 * Finds QR codes in an image with ZXing and reduces them to one usable address text. addressQRCode
 * decodes the file's bytes, passes the image to qrCodes and accepts the outcome only when it is
 * unambiguous.
 */
#include "Shell/AddressQRCode.h"

#include "Style/ImageBudget.h"

#include <QBuffer>

#include <ZXing/ReadBarcode.h>

QList<std::optional<QString>> qrCodes(const QImage& image) {
    if (image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only refers to the pixels, so `gray` must outlive the reading. The row stride is
    // passed because QImage pads rows to four bytes: 101 gray pixels take 104.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    QList<std::optional<QString>> codes;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        // A binary code keeps its place in the list, so together with a text code it still makes
        // two, and addressQRCode refuses the image.
        if (result.contentType() == ZXing::ContentType::Binary)
            codes.append(std::nullopt);
        else
            codes.append(QString::fromStdString(result.text()));
    }
    return codes;
}

std::optional<QString> addressQRCode(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Photos keep their pixels as the sensor saw them and say in EXIF how to turn them.
    const std::optional<QImage> image =
        ImageBudget::read(buffer, QSize(), ImageBudget::Fit::Within);
    if (!image)
        return std::nullopt;
    const auto codes = qrCodes(*image);
    if (codes.size() != 1 || !codes.front() || codes.front()->isEmpty())
        return std::nullopt;
    return codes.front();
}
