#include "Shell/AddressScanSheetViewModel.h"

#include "Shell/AddressQRCode.h"

#include <QCameraDevice>
#include <QFile>
#include <QImageReader>
#include <QMediaDevices>
#include <QtConcurrent/QtConcurrentRun>

AddressScanSheetViewModel::AddressScanSheetViewModel(QObject* parent) : QObject(parent) {}

AddressScanSheetViewModel::~AddressScanSheetViewModel() = default;

bool AddressScanSheetViewModel::indicatorVisible() const {
    return reading();
}

bool AddressScanSheetViewModel::cameraUnavailableVisible() const {
    return !reading() && m_cameraReady == false;
}

bool AddressScanSheetViewModel::scannerVisible() const {
    return !reading() && m_cameraReady == true && !m_choosing;
}

QStringList AddressScanSheetViewModel::photoSuffixes() const {
    QStringList suffixes;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        suffixes.append(QString::fromLatin1(format).toLower());
    return suffixes;
}

void AddressScanSheetViewModel::checkCamera() {
    cameraChecked(!QMediaDevices::videoInputs().isEmpty());
}

void AddressScanSheetViewModel::cameraChecked(bool ready) {
    m_cameraReady = ready;
    emit stateChanged();
}

void AddressScanSheetViewModel::choosePhoto() {
    if (reading() || m_choosing)
        return;
    m_choosing = true;
    emit stateChanged();
}

void AddressScanSheetViewModel::pickerClosed() {
    if (!m_choosing)
        return;
    m_choosing = false;
    emit stateChanged();
}

void AddressScanSheetViewModel::photoChosen(const QUrl& file) {
    m_choosing = false;
    m_reading.reset();
    if (!file.isLocalFile()) {
        m_photo.reset();
        m_message = QString::fromUtf8(kLoadFailed);
        emit stateChanged();
        return;
    }
    const QString path = file.toLocalFile();
    m_photo = path;
    emit stateChanged();
    m_reading = std::make_unique<QFutureWatcher<PhotoRead>>();
    connect(m_reading.get(), &QFutureWatcherBase::finished, this,
            &AddressScanSheetViewModel::photoRead);
    m_reading->setFuture(QtConcurrent::run([path] {
        PhotoRead read;
        QFile photo(path);
        if (!photo.open(QIODevice::ReadOnly))
            return read;
        const QByteArray data = photo.readAll();
        if (photo.error() != QFileDevice::NoError)
            return read;
        read.loaded = true;
        read.text = addressQRCode(data);
        return read;
    }));
}

void AddressScanSheetViewModel::photoRead() {
    const PhotoRead read = m_reading->result();
    // The watcher stays until the next photo: it is the sender of this very call.
    m_photo.reset();
    if (!read.loaded)
        m_message = QString::fromUtf8(kLoadFailed);
    else if (!read.text)
        m_message = QString::fromUtf8(kNoCode);
    emit stateChanged();
    if (read.loaded && read.text)
        deliver(*read.text);
}

void AddressScanSheetViewModel::liveResult(const std::optional<QString>& result) {
    if (m_choosing || reading())
        return;
    if (result) {
        deliver(*result);
        return;
    }
    m_cameraReady = false;
    emit stateChanged();
}

void AddressScanSheetViewModel::deliver(const QString& text) {
    QMetaObject::invokeMethod(
        this, [this, text] { emit result(text); }, Qt::QueuedConnection);
}
