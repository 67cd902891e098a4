/*
 * Runs the address scan from two sources, the live camera and a chosen photo, and sends any text
 * found through one queued signal. The visible parts follow from three values: the camera check,
 * the open picker and the path of the photo being read. A photo is read on a worker thread, and
 * its result returns through photoRead only if no later photo was chosen.
 */
#include "Shell/AddressScanSheetViewModel.h"

#include "Shell/AddressQRCode.h"
#include "JSON/OffThread.h"

#include <QCameraDevice>
#include <QFile>
#include <QImageReader>
#include <QMediaDevices>
#include <QPointer>

AddressScanSheetViewModel::AddressScanSheetViewModel(QObject* parent) : QObject(parent) {}

AddressScanSheetViewModel::~AddressScanSheetViewModel() = default;

bool AddressScanSheetViewModel::indicatorVisible() const {
    return reading();
}

bool AddressScanSheetViewModel::cameraUnavailableVisible() const {
    // The camera state is optional, and an empty one equals neither false nor true. Until the
    // check has run, neither this text nor the scanner shows.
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
    // When photoChosen has run first, the picker is already marked closed and nothing is announced
    // again.
    if (!m_choosing)
        return;
    m_choosing = false;
    emit stateChanged();
}

void AddressScanSheetViewModel::photoChosen(const QUrl& file) {
    m_choosing = false;
    // Counted even for a file that is refused below, so that an earlier reading still under way is
    // dropped as well.
    ++m_photos;
    if (!file.isLocalFile()) {
        m_photo.reset();
        m_message = QString::fromUtf8(kLoadFailed);
        emit stateChanged();
        return;
    }
    const QString path = file.toLocalFile();
    m_photo = path;
    emit stateChanged();
    m_running.start(readPhoto(path, m_photos));
}

AddressScanSheetViewModel::PhotoRead AddressScanSheetViewModel::PhotoRead::of(const QString& path) {
    PhotoRead read;
    QFile photo(path);
    if (!photo.open(QIODevice::ReadOnly))
        return read;
    const QByteArray data = photo.readAll();
    // readAll() returns what it got even when reading broke off, so only the error state tells a
    // partial file from a whole one.
    if (photo.error() != QFileDevice::NoError)
        return read;
    read.loaded = true;
    read.text = addressQRCode(data);
    return read;
}

// The path is taken by value because the coroutine outlasts the call that started it.
QCoro::Task<> AddressScanSheetViewModel::readPhoto(QString path, quint64 photo) {
    QPointer<AddressScanSheetViewModel> self(this);
    // Built outside co_await: GCC 12 mishandles lambdas inside one.
    const auto work = [path] { return PhotoRead::of(path); };
    const PhotoRead read = co_await offThread(work);
    // If photo 2 is chosen while photo 1 is being read, m_photos is 2 and the result numbered 1 is
    // discarded. The guarded pointer is tested first because the sheet may have closed meanwhile.
    if (self && photo == m_photos)
        photoRead(read);
}

void AddressScanSheetViewModel::photoRead(const PhotoRead& read) {
    // Ends the reading state before stateChanged, so listeners see the indicator gone along with
    // the new message.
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
    // Losing the camera swaps the scanner for the unavailable text until a later check reports a
    // camera.
    m_cameraReady = false;
    emit stateChanged();
}

void AddressScanSheetViewModel::deliver(const QString& text) {
    // This object is the context of the queued call, so a text still in the queue is dropped if
    // the sheet is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, text] { emit result(text); }, Qt::QueuedConnection);
}
