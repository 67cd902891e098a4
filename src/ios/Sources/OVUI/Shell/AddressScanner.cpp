/*
 * Carries camera frames from the video sink to QR reading on a worker thread until there is an
 * outcome. A frame passes from frameArrived to readFrame and, if it holds a code, on to the
 * coordinator, whose callback stops the camera and emits the matching signal. Once the coordinator
 * is done, later frames, camera errors and starts are ignored.
 */
#include "Shell/AddressScanner.h"

#include "Shell/AddressQRCode.h"
#include "JSON/OffThread.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>

void AddressScanner::Coordinator::report(std::optional<QString> result) {
    if (!callback)
        return;
    // Cleared before the call: the receiver may end the scan, and with it this scanner.
    const Callback call = std::move(callback);
    // A moved-from std::function is left in an unspecified state, so it takes this assignment to
    // make done() reliably true.
    callback = nullptr;
    call(std::move(result));
}

AddressScanner::AddressScanner(QObject* parent)
    : QObject(parent), m_coordinator([this](std::optional<QString> result) {
          // Stopping first leaves no member to touch after the emit, when a receiver may have
          // deleted the scanner.
          stopScanning();
          if (result)
              emit scanned(*result);
          else
              emit unavailable();
      }) {
    m_ownSink = new QVideoSink(this);
    m_sink = m_ownSink;
    connectSink();
}

AddressScanner::~AddressScanner() {
    stopScanning();
}

void AddressScanner::setVideoSink(QVideoSink* sink) {
    if (!sink)
        sink = m_ownSink;
    if (m_sink == sink)
        return;
    m_sink = sink;
    connectSink();
    if (m_session)
        m_session->setVideoSink(m_sink);
    emit videoSinkChanged();
}

void AddressScanner::connectSink() {
    // Without this, a replaced sink would go on feeding frameArrived.
    disconnect(m_frames);
    m_frames = connect(m_sink, &QVideoSink::videoFrameChanged, this, &AddressScanner::frameArrived);
}

void AddressScanner::componentComplete() {
    // Started once the view has set the sink, like the platform scanner after its creation.
    QMetaObject::invokeMethod(this, &AddressScanner::startScanning, Qt::QueuedConnection);
}

void AddressScanner::startScanning() {
    if (m_coordinator.done() || m_camera)
        return;
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        m_coordinator.report(std::nullopt);
        return;
    }
    m_camera = std::make_unique<QCamera>(device);
    m_session = std::make_unique<QMediaCaptureSession>();
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error) {
        if (error != QCamera::NoError)
            m_coordinator.report(std::nullopt);
    });
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink);
    m_camera->start();
}

void AddressScanner::stopScanning() {
    disconnect(m_frames);
    if (m_camera)
        m_camera->stop();
}

void AddressScanner::frameArrived(const QVideoFrame& frame) {
    if (m_coordinator.done() || m_reading || !frame.isValid())
        return;
    // The frame is turned into an image here: its buffer may belong to this thread's renderer.
    const QImage image = frame.toImage();
    if (image.isNull())
        return;
    // Set before the coroutine is started: it clears the flag itself, and setting it afterwards
    // could undo that and block later frames.
    m_reading = true;
    m_running.start(readFrame(image));
}

QCoro::Task<> AddressScanner::readFrame(QImage image) {
    QPointer<AddressScanner> self(this);
    // Built outside co_await: GCC 12 mishandles lambdas inside one.
    const auto work = [image] { return qrCodes(image); };
    const QList<std::optional<QString>> codes = co_await offThread(work);
    if (!self)
        co_return;
    m_reading = false;
    // An empty list leaves the scan running. Only the first entry counts: {nullopt, "A"} reports
    // "", not nullopt, which would mean that the camera is unavailable.
    if (!codes.isEmpty())
        m_coordinator.report(codes.front().value_or(QString()));
}
