#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

//! The in-app quick preview of a local copy: an image, or a player for audio and video, chosen
//! by extension; a PDF by its content, whatever its name says, since Qt's image reader would
//! read it as a picture.
class QuickPreviewViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY changed)
    Q_PROPERTY(Media media READ media NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    //! The copy's size as the file screens show it.
    Q_PROPERTY(QString size READ size NOTIFY changed)

public:
    enum class Media { None, Image, Audio, Video, Document, PDF };
    Q_ENUM(Media)

    using QObject::QObject;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    Media media() const;
    QString name() const { return m_url.fileName(); }
    QString size() const;

signals:
    void changed();

private:
    QUrl m_url;
    bool m_pdf = false;
};
