#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <cmath>
#include <numbers>

//! Media files written by hand, so that the media tests and previews need no sample files.
namespace mediasupport {

inline void append32(QByteArray& bytes, quint32 value) {
    char little[4];
    qToLittleEndian(value, little);
    bytes.append(little, 4);
}

inline void append16(QByteArray& bytes, quint16 value) {
    char little[2];
    qToLittleEndian(value, little);
    bytes.append(little, 2);
}

//! A quiet 440 Hz tone of `milliseconds`: a WAV, 8 kHz mono 16-bit PCM.
inline QByteArray tone(int milliseconds) {
    constexpr quint32 rate = 8000;
    const quint32 samples = rate * quint32(milliseconds) / 1000;
    QByteArray bytes("RIFF");
    append32(bytes, 36 + samples * 2);
    bytes += "WAVEfmt ";
    append32(bytes, 16);
    append16(bytes, 1); // PCM
    append16(bytes, 1); // mono
    append32(bytes, rate);
    append32(bytes, rate * 2);
    append16(bytes, 2);
    append16(bytes, 16);
    bytes += "data";
    append32(bytes, samples * 2);
    for (quint32 at = 0; at < samples; ++at) {
        const double phase = 2 * std::numbers::pi * 440 * at / rate;
        append16(bytes, quint16(qint16(std::lround(3000 * std::sin(phase)))));
    }
    return bytes;
}

//! A RIFF chunk: its code, its size, its bytes and a pad byte to an even size.
inline QByteArray chunk(const QByteArray& code, const QByteArray& data) {
    QByteArray bytes = code;
    append32(bytes, quint32(data.size()));
    bytes += data;
    if (data.size() % 2)
        bytes += '\0';
    return bytes;
}

inline QByteArray list(const QByteArray& type, const QByteArray& data) {
    return chunk("LIST", type + data);
}

//! A silent Motion-JPEG AVI of `seconds` at 4 frames a second, each frame one colour of
//! `colors` in turn.
inline QByteArray movie(int width, int height, int seconds, const QList<QColor>& colors) {
    constexpr quint32 rate = 4;
    const quint32 frames = rate * quint32(seconds);
    QByteArray movi("movi");
    QByteArray index;
    for (quint32 frame = 0; frame < frames; ++frame) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colors.at(qsizetype(frame) % colors.size()));
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        picture.save(&jpeg, "JPEG");
        index += "00dc";
        append32(index, 0x10); // a key frame
        append32(index, quint32(movi.size()));
        append32(index, quint32(jpeg.data().size()));
        movi += chunk("00dc", jpeg.data());
    }
    const quint32 frameBytes = quint32(width * height * 3);
    QByteArray main;
    for (const quint32 value : {1'000'000 / rate, frameBytes * rate, 0u, 0x10u, frames, 0u, 1u,
                                frameBytes, quint32(width), quint32(height), 0u, 0u, 0u, 0u})
        append32(main, value);
    QByteArray stream("vidsMJPG");
    for (const quint32 value : {0u, 0u, 0u, 1u, rate, 0u, frames, frameBytes, 0xffffffffu, 0u})
        append32(stream, value);
    for (const int edge : {0, 0, width, height})
        append16(stream, quint16(edge));
    QByteArray format;
    for (const quint32 value : {40u, quint32(width), quint32(height)})
        append32(format, value);
    append16(format, 1);
    append16(format, 24);
    format += "MJPG";
    for (const quint32 value : {frameBytes, 0u, 0u, 0u, 0u})
        append32(format, value);
    const QByteArray header = list(
        "hdrl", chunk("avih", main) + list("strl", chunk("strh", stream) + chunk("strf", format)));
    return chunk("RIFF", "AVI " + header + chunk("LIST", movi) + chunk("idx1", index));
}

inline void appendBig32(QByteArray& bytes, quint32 value) {
    char big[4];
    qToBigEndian(value, big);
    bytes.append(big, 4);
}

//! MP4 files that are whole only in their first box: an "ftyp" alone, then followed by
//! garbage, by a "moov" box cut short and by an "mdat" box whose size runs past the end.
inline QList<QByteArray> damagedMP4s() {
    QByteArray type;
    appendBig32(type, 24);
    type += "ftypmp42";
    appendBig32(type, 0);
    type += "mp42isom";
    QByteArray garbage;
    quint32 state = 2463534242u;
    for (int at = 0; at < 64 * 1024; ++at) {
        // xorshift: the same bytes on every run.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        garbage += char(state & 0xff);
    }
    QByteArray cutMovie = type;
    appendBig32(cutMovie, 4096);
    cutMovie += "moov" + garbage.left(40);
    QByteArray cutData = type;
    appendBig32(cutData, 1 << 20);
    cutData += "mdat" + garbage.left(3000);
    return {type, type + garbage, cutMovie, cutData, type + garbage.left(7)};
}

} // namespace mediasupport
