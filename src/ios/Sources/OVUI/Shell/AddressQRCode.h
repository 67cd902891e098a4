#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

//! The QR codes zxing finds in an image, in the order it reports them; none for a code that
//! carries no text (binary content). Slow on large images and safe on any thread: keep it off
//! the main thread.
QList<std::optional<QString>> qrCodes(const QImage& image);

//! The text of the one QR code in the bytes of an image file, read with the file's orientation
//! applied. None for bytes that are no image, an image without a code, with several codes (even
//! equal ones) or with a code without text. Runs off the main thread, like `qrCodes`.
std::optional<QString> addressQRCode(const QByteArray& data);
