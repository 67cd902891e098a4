#pragma once

#include "Files/BrowserFile.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! The one row of a file in any list: its name and a metadata line (team, result mark, type
//! badge and size, origin). Values only; the row opens the preview with the same file and origin.
class FileRowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(BrowserFile file READ file WRITE setFile NOTIFY changed)
    Q_PROPERTY(QString origin READ origin WRITE setOrigin NOTIFY changed)
    Q_PROPERTY(bool showOrigin READ showOrigin WRITE setShowOrigin NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString teamText READ teamText NOTIFY changed)
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(QString badge READ badge NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(QString originText READ originText NOTIFY changed)
    //! The metadata line's items that are present, in order.
    Q_PROPERTY(QStringList metaItems READ metaItems NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)

public:
    using QObject::QObject;

    BrowserFile file() const { return m_file; }
    void setFile(const BrowserFile& file);
    QString origin() const { return m_origin; }
    void setOrigin(const QString& origin);
    bool showOrigin() const { return m_showOrigin; }
    void setShowOrigin(bool show);

    QString name() const { return m_file.displayName(); }
    //! A team file's team; empty for a workspace file.
    QString teamText() const;
    //! "结果文件" for a workspace result file.
    QString resultText() const;
    //! The stored name's extension, upper-cased; empty without one.
    QString badge() const;
    QString sizeText() const;
    //! The origin when it is shown.
    QString originText() const { return m_showOrigin ? m_origin : QString(); }
    QStringList metaItems() const;
    QString accessibleName() const;

signals:
    void changed();

private:
    BrowserFile m_file;
    QString m_origin;
    bool m_showOrigin = false;
};
