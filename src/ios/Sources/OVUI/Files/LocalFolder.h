#pragma once

#include "Files/FolderEntry.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

//! One folder of this machine as the app's own file dialogs list it: its folders, then its files
//! that pass the suffix filter, each in the localized standard order, with the size and date of
//! a file ready to show. The platform's dialogs do not fit the phone window.
class LocalFolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path NOTIFY changed)
    //! The folder's own name, or "/" at the root.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)
    Q_PROPERTY(QList<FolderEntry> entries READ entries NOTIFY changed)
    //! Lower-case suffixes a listed file must have; empty lists every file.
    Q_PROPERTY(QStringList suffixes READ suffixes WRITE setSuffixes NOTIFY changed)

public:
    explicit LocalFolder(QObject* parent = nullptr);

    QString path() const { return m_path; }
    QString title() const;
    bool canGoUp() const;
    QList<FolderEntry> entries() const;
    QStringList suffixes() const { return m_suffixes; }
    void setSuffixes(const QStringList& suffixes);

    //! Starts in the person's "pictures" or, for anything else, "documents" folder; the home
    //! folder where that one does not exist.
    Q_INVOKABLE void start(const QString& place);
    Q_INVOKABLE void enter(const QString& path);
    Q_INVOKABLE void up();
    //! Where a file named `name` is saved in this folder: only the name's last component
    //! counts, so a typed name never leaves the folder. Empty for an empty or dot name.
    Q_INVOKABLE QUrl saveURL(const QString& name) const;
    Q_INVOKABLE bool savable(const QString& name) const { return !saveURL(name).isEmpty(); }

signals:
    void changed();

private:
    QString m_path;
    QStringList m_suffixes;
};
