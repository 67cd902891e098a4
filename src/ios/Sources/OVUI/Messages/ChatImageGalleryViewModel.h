#pragma once

#include "Files/BrowserFile.h"
#include "Files/RoomImages.h"
#include "Messages/GalleryItems.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stop_token>

class AppStore;

//! A pager of images: a large preview of the current one over a strip of thumbnails, previews
//! decoded to 900 pixels as the strip shows them, the images the person may not read marked
//! unavailable, and sharing of the full-size file. The files are a message's gallery, or the
//! room's photos when no message is given.
class ChatImageGalleryViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY inputsChanged)
    Q_PROPERTY(QString messageID READ messageID WRITE setMessageID NOTIFY inputsChanged)
    Q_PROPERTY(GalleryItems* items READ items CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(QString currentState READ currentState NOTIFY changed)
    Q_PROPERTY(QVariant currentImage READ currentImageValue NOTIFY changed)
    Q_PROPERTY(QString currentName READ currentName NOTIFY changed)
    Q_PROPERTY(BrowserFile currentFile READ currentFile NOTIFY changed)
    Q_PROPERTY(QString openAccessibleName READ openAccessibleName NOTIFY changed)
    Q_PROPERTY(bool shareVisible READ shareVisible NOTIFY changed)
    Q_PROPERTY(QString shareAccessibleName READ shareAccessibleName NOTIFY changed)
    Q_PROPERTY(bool preparing READ preparing NOTIFY changed)
    //! A downloaded full-size copy waits to be saved or copied.
    Q_PROPERTY(bool shareReady READ shareReady NOTIFY changed)
    Q_PROPERTY(QString shareName READ shareName NOTIFY changed)
    Q_PROPERTY(bool shareFailed READ shareFailed NOTIFY changed)
    //! A message's own image, with its file name; empty for the room's photos.
    Q_PROPERTY(QString photoURI READ photoURI NOTIFY changed)
    Q_PROPERTY(QString photoName READ photoName NOTIFY changed)

public:
    //! The longer side of a gallery preview.
    static constexpr int kPreviewPixels = 900;
    //! Beyond this many images, previews scrolled out of the strip are released.
    static constexpr int kKeptPreviews = 20;

    explicit ChatImageGalleryViewModel(QObject* parent = nullptr);
    ~ChatImageGalleryViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& room);
    QString messageID() const { return m_messageID; }
    void setMessageID(const QString& message);
    //! The files shown, in order; a change keeps the state of the files that stay.
    void setFiles(QList<BrowserFile> files);
    const QList<BrowserFile>& files() const { return m_files; }

    GalleryItems* items() { return &m_items; }
    int count() const { return int(m_files.size()); }
    int currentIndex() const;
    QString currentState() const;
    QImage currentImage() const;
    QVariant currentImageValue() const { return currentImage(); }
    QString currentName() const;
    BrowserFile currentFile() const;
    QString openAccessibleName() const;
    bool shareVisible() const;
    QString shareAccessibleName() const;
    bool preparing() const { return m_preparing.has_value(); }
    bool shareReady() const { return m_shared != nullptr; }
    QString shareName() const;
    bool shareFailed() const { return m_shareFailed; }
    bool holdsPreview(const BrowserFile& file) const;
    QString photoURI() const {
        return m_photo ? galleryKey(BrowserFile::workspace(*m_photo)) : QString();
    }
    QString photoName() const { return m_photo ? m_photo->name : QString(); }

    Q_INVOKABLE void select(int position);
    //! Selects the image with this gallery key (a Matrix image's URI), when it is shown.
    Q_INVOKABLE void selectKey(const QString& key);
    //! A thumbnail of the strip came into view: its preview loads unless it is unavailable.
    Q_INVOKABLE void shown(int position);
    //! A thumbnail left the strip: its load stops, and in a long gallery its preview goes.
    Q_INVOKABLE void hidden(int position);
    //! The preview page of `file` downloaded it to `path`, or was refused (empty path).
    Q_INVOKABLE void galleryDownload(const BrowserFile& file, const QString& path, qint64 size);
    //! Downloads the current image's full-size file for sharing.
    Q_INVOKABLE void share();
    //! Copies the downloaded file to `destination`; false when that failed.
    Q_INVOKABLE bool saveShared(const QUrl& destination);
    Q_INVOKABLE void copySharedImage();
    Q_INVOKABLE void closeShare();
    Q_INVOKABLE void closeShareFailed();

    //! Built from QML, the files are collected once every input is set: with the room known and
    //! the message not yet, collecting would derive the whole room's conversation for nothing.
    void classBegin() override { m_building = true; }
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();
    //! The strip scrolls to `position` (centred), or to its start.
    void scrollRequested(int position);

private:
    void collect();
    void publish();
    const BrowserFile* fileAt(int position) const;
    QCoro::Task<> load(BrowserFile file, std::shared_ptr<FileDownload> original,
                       std::stop_token stop);
    QCoro::Task<std::optional<QByteArray>> bytesOf(BrowserFile file,
                                                   std::shared_ptr<FileDownload> original,
                                                   AccountSession session, std::stop_token stop);
    QCoro::Task<> download(BrowserFile file, std::stop_token stop);
    void markUnavailable(const QString& key);

    bool m_building = false;
    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_roomID;
    QString m_messageID;
    QList<BrowserFile> m_files;
    std::optional<WorkspaceFile> m_photo;
    std::optional<QString> m_selected;
    QHash<QString, QImage> m_previews;
    QSet<QString> m_unavailable;
    QSet<QString> m_failed;
    QHash<QString, std::shared_ptr<std::stop_source>> m_loads;
    GalleryItems m_items;
    //! The key of the image whose full-size file is downloading.
    std::optional<QString> m_preparing;
    std::stop_source m_share;
    std::shared_ptr<FileDownload> m_shared;
    bool m_shareFailed = false;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
