#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

//! The level meter of one recording: 40 bar heights from 2 to 22 points, oldest first, one bar
//! added per 0.05 s of audio from the loudest level heard in it.
class SpeechWaveform : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The recorder makes one per recording")
    //! The bars of the recording bar's canvas, 64 by 24 points.
    Q_PROPERTY(QList<QRectF> bars READ barRects NOTIFY heightsChanged)

public:
    static constexpr int count = 40;
    static constexpr double barSeconds = 0.05;

    explicit SpeechWaveform(QObject* parent = nullptr);

    const QList<double>& heights() const { return m_heights; }
    double interval() const { return m_interval; }
    float peak() const { return m_peak; }

    //! One buffer's root-mean-square level and its duration in seconds.
    void receive(float rms, double seconds);
    //! The bars of the newest 18 heights in a canvas of the given size: centred in their slots,
    //! at most 2 points wide.
    static QList<QRectF> bars(const QList<double>& heights, double width, double height);
    QList<QRectF> barRects() const;

signals:
    void heightsChanged();

private:
    QList<double> m_heights;
    double m_interval = 0;
    float m_peak = 0;
};

//! The root-mean-square of 16-bit samples, read as fractions of full scale; 0 without samples.
float speechLevel(const std::vector<qint16>& samples);
