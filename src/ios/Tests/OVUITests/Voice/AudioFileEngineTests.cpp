/*
 * Builds WAV files byte by byte in memory, writes them to a temporary folder and checks what
 * WaveAudio and AudioFileEngine make of them. The helpers nest: chunk adds a name, a size and
 * padding to a body, format and samples supply the contents, and riff wraps the result in the file
 * header. The engine hands its buffers to a tap while the event loop runs, so that test waits for
 * the end callback before it compares what was heard.
 */
#include "Voice/AudioFileEngineTests.h"

#include "Voice/AudioFileEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QtEndian>

// Lets the sample vector be a column of a data table, whose cells QTest stores by meta type.
Q_DECLARE_METATYPE(std::vector<qint16>)

namespace {

QByteArray word(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray doubleWord(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The size field holds the body length without the pad byte. A body of 3 bytes gives 4 + 4 + 3 + 1
// = 12 bytes with a size of 3, so the next chunk starts at an even offset.
QByteArray chunk(const QByteArray& name, const QByteArray& body) {
    QByteArray bytes = name + doubleWord(quint32(body.size())) + body;
    if (body.size() % 2)
        bytes.append('\0');
    return bytes;
}

// The byte rate and the block size are derived from the other values: 16000 Hz, 1 channel and 16
// bits give 32000 and 2.
QByteArray format(quint16 encoding, quint16 channels, quint32 rate, quint16 bits) {
    return chunk("fmt ", word(encoding) + word(channels) + doubleWord(rate) +
                             doubleWord(rate * channels * bits / 8) + word(channels * bits / 8) +
                             word(bits));
}

QByteArray samples(const QList<qint16>& values) {
    QByteArray bytes;
    for (const qint16 value : values)
        bytes += word(quint16(value));
    return bytes;
}

QByteArray riff(const QByteArray& chunks) {
    // The size counts the four bytes of WAVE and the chunks, but neither the RIFF tag nor the size
    // field itself.
    return "RIFF" + doubleWord(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}

} // namespace

void AudioFileEngineTests::readsWaves_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("read");
    QTest::addColumn<double>("rate");
    QTest::addColumn<std::vector<qint16>>("samples");

    QTest::newRow("mono") << riff(format(1, 1, 16000, 16) + chunk("data", samples({1, -2, 3})))
                          << true << 16000.0 << std::vector<qint16>{1, -2, 3};
    QTest::newRow("stereo keeps channel 0")
        << riff(format(1, 2, 22050, 16) + chunk("data", samples({1, 9, -2, 9}))) << true << 22050.0
        << std::vector<qint16>{1, -2};
    QTest::newRow("odd chunk before the format is skipped with its pad byte")
        << riff(chunk("LIST", "abc") + format(1, 1, 8000, 16) + chunk("data", samples({7}))) << true
        << 8000.0 << std::vector<qint16>{7};
    // A refused file has placeholder values for rate and samples, because the test returns before
    // it would compare them.
    QTest::newRow("8 bit") << riff(format(1, 1, 16000, 8) + chunk("data", "ab")) << false << 0.0
                           << std::vector<qint16>{};
    QTest::newRow("float") << riff(format(3, 1, 16000, 16) + chunk("data", samples({1}))) << false
                           << 0.0 << std::vector<qint16>{};
    QTest::newRow("data before the format")
        << riff(chunk("data", samples({1})) + format(1, 1, 16000, 16)) << false << 0.0
        << std::vector<qint16>{};
    // The data chunk claims 1000 bytes while 2 follow, and the reader has to refuse it instead of
    // returning the part that is there.
    QTest::newRow("chunk longer than the file")
        << riff(format(1, 1, 16000, 16) + "data" + doubleWord(1000) + samples({1})) << false << 0.0
        << std::vector<qint16>{};
    // The explicit length of 12 keeps the zero bytes, the first of which would end a plain C
    // string.
    QTest::newRow("not a wave") << QByteArray("RIFF\x04\0\0\0AVI ", 12) << false << 0.0
                                << std::vector<qint16>{};
}

void AudioFileEngineTests::readsWaves() {
    QFETCH(QByteArray, file);
    QFETCH(bool, read);
    // The row name serves as the file name, so one row does not read what another has written.
    const QString path = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closing writes out what QFile still buffers; without it the read below could find a short
    // file.
    out.close();
    const std::optional<WaveAudio> audio = WaveAudio::read(path);
    QCOMPARE(audio.has_value(), read);
    if (!audio)
        return;
    QTEST(audio->sampleRate, "rate");
    QTEST(audio->samples, "samples");
}

void AudioFileEngineTests::engineHandsOnTheFileInBuffers() {
    QList<qint16> values;
    for (int at = 0; at < 2500; ++at)
        values.append(qint16(at));
    const QString path = m_folder.filePath(QStringLiteral("long.wav"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(riff(format(1, 1, 16000, 16) + chunk("data", samples(values))));
    out.close();
    int ended = 0;
    AudioFileEngine engine(path, false, [&ended] { ++ended; });
    QCOMPARE(engine.inputFormat().sampleRate, 16000.0);
    QCOMPARE(engine.inputFormat().channels, 1);
    std::vector<qint16> heard;
    QList<std::size_t> sizes;
    engine.installTap(1024, [&](const SpeechAudioBuffer& buffer) {
        sizes.append(buffer.samples.size());
        heard.insert(heard.end(), buffer.samples.begin(), buffer.samples.end());
    });
    QVERIFY(engine.start());
    QTRY_COMPARE(ended, 1);
    // 2500 samples in buffers of 1024 leave 2500 - 2048 = 452 for the last one, which is handed on
    // short and not padded.
    QCOMPARE(sizes, (QList<std::size_t>{1024, 1024, 452}));
    QCOMPARE(heard, std::vector<qint16>(values.begin(), values.end()));
    // The timer stopped with the last buffer: nothing more comes.
    QCoreApplication::processEvents();
    QCOMPARE(ended, 1);
    QCOMPARE(sizes.size(), 3);
}

void AudioFileEngineTests::missingFileHasNoFormat() {
    AudioFileEngine engine(m_folder.filePath(QStringLiteral("none.wav")), false);
    QCOMPARE(engine.inputFormat().sampleRate, 0.0);
    QCOMPARE(engine.inputFormat().channels, 0);
    QVERIFY(!engine.start());
}

QTEST_GUILESS_MAIN(AudioFileEngineTests)
