#pragma once

#include "Files/FolderEntry.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

//! One folder of this machine as the app's own file dialogs list it: its folders, then its files
//! that pass the suffix filter, each in the localized standard order, with the size and date of
//! a file ready to show. The platform's dialogs do not fit the phone window. A folder is read
//! once per visit, off the main thread, and its rows arrive in order as they are read: a folder
//! of a hundred thousand files never holds up the window.
class LocalFolder : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path NOTIFY changed)
    //! The folder's own name, or "/" at the root.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)
    //! Lower-case suffixes a listed file must have; empty lists every file.
    Q_PROPERTY(QStringList suffixes READ suffixes WRITE setSuffixes NOTIFY changed)
    //! The folder is still being read.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    //! What the list says when it has no rows to show; empty while it has or may get some.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    //! A row's `FolderEntry` by role; "isFolder" keeps clear of the dialog's id `folder`.
    enum Role {
        NameRole = Qt::UserRole + 1,
        PathRole,
        URLRole,
        FolderRole,
        OpenableRole,
        DetailRole
    };
    Q_ENUM(Role)

    explicit LocalFolder(QObject* parent = nullptr);
    ~LocalFolder() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString path() const { return m_path; }
    QString title() const;
    bool canGoUp() const;
    //! The rows read so far.
    const QList<FolderEntry>& entries() const { return m_entries; }
    QStringList suffixes() const { return m_suffixes; }
    void setSuffixes(const QStringList& suffixes);
    bool loading() const { return m_loading; }
    QString notice() const;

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
    //! Reads the folder anew; an earlier read stops and what it still sends goes unused.
    void read();
    void append(quint64 reading, QList<FolderEntry> rows);
    void finish(quint64 reading, bool readable);

    QString m_path;
    QStringList m_suffixes;
    QList<FolderEntry> m_entries;
    bool m_loading = false;
    bool m_readable = true;
    quint64 m_reading = 0;
    std::shared_ptr<std::atomic_bool> m_stop;
};
