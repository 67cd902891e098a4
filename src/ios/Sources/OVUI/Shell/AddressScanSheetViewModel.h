#pragma once

#include "Store/RunningTasks.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

//! The address scan sheet's state and decisions: whether the camera is usable, whether the photo
//! picker is open, the photo being read and the last failure text. Exactly one of the reading
//! indicator, the camera-unavailable text and the live scanner shows (or none of them while the
//! camera is checked or the picker is open). A found text leaves through `result`, queued, so
//! that the sheet may close in its handler.
class AddressScanSheetViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool indicatorVisible READ indicatorVisible NOTIFY stateChanged)
    Q_PROPERTY(bool cameraUnavailableVisible READ cameraUnavailableVisible NOTIFY stateChanged)
    Q_PROPERTY(bool scannerVisible READ scannerVisible NOTIFY stateChanged)
    Q_PROPERTY(bool choosing READ choosing NOTIFY stateChanged)
    Q_PROPERTY(bool photoButtonEnabled READ photoButtonEnabled NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    //! The picker's file name suffixes: the image formats this build can read.
    Q_PROPERTY(QStringList photoSuffixes READ photoSuffixes CONSTANT)

public:
    static constexpr auto kLoadFailed = "无法读取照片，请重新选择。";
    static constexpr auto kNoCode = "请选择只包含一个清晰地址二维码的照片。";

    explicit AddressScanSheetViewModel(QObject* parent = nullptr);
    ~AddressScanSheetViewModel() override;

    std::optional<bool> cameraReady() const { return m_cameraReady; }
    bool choosing() const { return m_choosing; }
    bool reading() const { return m_photo.has_value(); }

    bool indicatorVisible() const;
    bool cameraUnavailableVisible() const;
    bool scannerVisible() const;
    bool photoButtonEnabled() const { return !reading(); }
    QString message() const { return m_message.value_or(QString()); }
    QStringList photoSuffixes() const;

    //! Live scanning needs a camera; there is no camera permission to ask for on Linux.
    Q_INVOKABLE void checkCamera();
    void cameraChecked(bool ready);

    Q_INVOKABLE void choosePhoto();
    Q_INVOKABLE void pickerClosed();
    //! Reads the chosen file and looks for its QR code on a worker thread.
    Q_INVOKABLE void photoChosen(const QUrl& file);

    //! A live result is ignored while a photo is chosen or read; none means the camera is gone.
    void liveResult(const std::optional<QString>& result);
    Q_INVOKABLE void liveText(const QString& text) { liveResult(text); }
    Q_INVOKABLE void liveUnavailable() { liveResult(std::nullopt); }

signals:
    void result(const QString& text);
    void stateChanged();

private:
    struct PhotoRead {
        bool loaded = false;
        std::optional<QString> text;
        static PhotoRead of(const QString& path);
    };

    QCoro::Task<> readPhoto(QString path, quint64 photo);
    void photoRead(const PhotoRead& read);
    void deliver(const QString& text);

    std::optional<bool> m_cameraReady;
    bool m_choosing = false;
    std::optional<QString> m_photo;
    std::optional<QString> m_message;
    // Counts the chosen photos: a reading whose photo is no longer the last one comes to nothing.
    quint64 m_photos = 0;
    RunningTasks m_running;
};
