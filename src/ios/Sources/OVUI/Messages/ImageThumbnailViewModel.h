#pragma once

#include "Store/RunningTasks.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <stop_token>

class AppStore;

//! One thumbnail's load: a Matrix image through the store, or a draft attachment's bytes in
//! memory. Each change of the source starts a new load and aborts the one before; a load whose
//! view went or whose source changed applies nothing.
class ImageThumbnailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY sourceChanged)
    //! A Matrix media URI; used when no draft is set.
    Q_PROPERTY(QString uri READ uri WRITE setURI NOTIFY sourceChanged)
    //! A draft attachment: its id is the load's key, its bytes the image.
    Q_PROPERTY(QString draftID READ draftID WRITE setDraftID NOTIFY sourceChanged)
    Q_PROPERTY(QByteArray draftData READ draftData WRITE setDraftData NOTIFY sourceChanged)
    //! The decoded QImage, empty until it is in.
    Q_PROPERTY(QVariant image READ imageValue NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)

public:
    using QObject::QObject;
    ~ImageThumbnailViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString uri() const { return m_uri; }
    void setURI(const QString& uri);
    QString draftID() const { return m_draftID; }
    void setDraftID(const QString& id);
    QByteArray draftData() const { return m_draftData; }
    void setDraftData(const QByteArray& data);

    QImage image() const { return m_image; }
    QVariant imageValue() const { return m_image; }
    bool failed() const { return m_failed; }
    bool loading() const { return m_image.isNull() && !m_failed; }
    //! The draft's id for a draft, else the media URI.
    QString key() const { return m_draftID.isEmpty() ? m_uri : m_draftID; }

signals:
    void sourceChanged();
    void changed();

private:
    void restart();
    QCoro::Task<> load(quint64 generation, std::stop_token stop);
    void apply(quint64 generation, QImage image, bool failed);

    QPointer<AppStore> m_store;
    QString m_uri;
    QString m_draftID;
    QByteArray m_draftData;
    QImage m_image;
    bool m_failed = false;
    quint64 m_generation = 0;
    std::stop_source m_stop;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
