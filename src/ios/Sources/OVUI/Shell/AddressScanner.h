#pragma once

#include "Store/RunningTasks.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVideoSink>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;

//! Live QR scanning on camera frames: each frame that reaches the video sink is read by zxing on
//! a worker thread, one frame at a time (frames that arrive meanwhile are dropped). The first
//! code ends the scan; the scanner reports exactly one outcome at most: `scanned` with the
//! code's text ("" for a code without text), or `unavailable` when the camera cannot start or
//! fails. Created from QML it starts the default camera once the component is complete; created
//! from C++ it only reads the frames that are put into its sink until `startScanning()`.
class AddressScanner : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    //! Where the camera's frames go and are read from; the view's VideoOutput sink in QML.
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)

public:
    //! Hands the scanner's one outcome on: the callback runs at most once and is dropped right
    //! after the call, so a late frame or camera error after a result reports nothing.
    class Coordinator {
    public:
        using Callback = std::function<void(std::optional<QString>)>;

        explicit Coordinator(Callback callback) : callback(std::move(callback)) {}
        void report(std::optional<QString> result);
        bool done() const { return !callback; }

        Callback callback;
    };

    explicit AddressScanner(QObject* parent = nullptr);
    //! Leaving the screen stops the camera.
    ~AddressScanner() override;

    QVideoSink* videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink* sink);

    //! Starts the default camera into the sink; reports `unavailable` when there is none.
    Q_INVOKABLE void startScanning();
    void stopScanning();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void scanned(const QString& text);
    void unavailable();
    void videoSinkChanged();

private:
    void frameArrived(const QVideoFrame& frame);
    QCoro::Task<> readFrame(QImage image);
    void connectSink();

    Coordinator m_coordinator;
    QPointer<QVideoSink> m_sink;
    QVideoSink* m_ownSink = nullptr;
    QMetaObject::Connection m_frames;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    bool m_reading = false;
    RunningTasks m_running;
};
