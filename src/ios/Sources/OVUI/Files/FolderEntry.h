#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

//! One file or folder of a local folder, as the file dialog lists it.
struct FolderEntry {
    Q_GADGET
    QML_VALUE_TYPE(folderEntry)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(QUrl url MEMBER url)
    Q_PROPERTY(bool folder MEMBER folder)
    Q_PROPERTY(bool openable MEMBER openable)
    Q_PROPERTY(QString detail MEMBER detail)

public:
    //! As shown: without the controls that reorder text.
    QString name;
    QString path;
    QUrl url;
    bool folder = false;
    //! False for a name this machine's file names cannot carry back (not UTF-8).
    bool openable = true;
    //! The size and the day, "12 KB · 12月27日"; a folder's day alone; why it cannot be opened.
    QString detail;

    bool operator==(const FolderEntry&) const = default;
};
