#pragma once

#include "Errors/ReadableError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class APIClient;

//! A failing file-system step of a preview copy.
class FileError : public ReadableError {
public:
    using ReadableError::ReadableError;
};

//! One preview copy: a file alone in a UUID-named folder under the preview folder. The folder is
//! removed when the object goes, so holders keep it as long as the file is shown or shared.
class FileDownload {
public:
    //! A copy of bytes already in memory. Throws APIError::unsafeFileName for an unsafe name.
    static std::shared_ptr<FileDownload> previewing(const QByteArray& data, const QString& name);
    //! The name a copy of `name` is stored under (`FileNames::stored` within the file system's
    //! limit); throws APIError::unsafeFileName for a name that is no safe file name.
    static QString storedName(const QString& name);

    ~FileDownload();
    FileDownload(const FileDownload&) = delete;
    FileDownload& operator=(const FileDownload&) = delete;

    const QString& path() const { return m_path; }
    //! The name the copy was made for as people see it (`FileNames::shown`), whole: the file
    //! itself may bear a shorter one.
    const QString& name() const { return m_name; }
    qint64 size() const { return m_size; }

    //! "OrvantaFilePreviews" in the user's own cache folder, not in the shared temporary folder
    //! where another user could plant a link. Created owner-only on first use.
    static QString previewDirectory();
    //! Deletes the whole preview folder with every copy in it. A link in its place is removed
    //! without being followed; a folder of another owner is left alone. Never fails.
    static void removePreviewDirectory();
    //! `removePreviewDirectory` the first time it is called in a process, for the copies an
    //! earlier process left behind; later calls do nothing, so copies made since stay.
    static void removeStaleCopies();

private:
    friend class APIClient;
    using Writer = std::function<void(const QString& path)>;

    FileDownload(QString path, QString name, qint64 size)
        : m_path(std::move(path)), m_name(std::move(name)), m_size(size) {}
    //! The one place that makes a copy; a failing writer leaves no folder behind.
    static std::shared_ptr<FileDownload> make(const QString& name, qint64 size,
                                              const Writer& write);
    //! Moves a received file into its copy.
    static std::shared_ptr<FileDownload> fromTemporary(const QString& temporary,
                                                       const QString& name);
    //! The preview folder, created and checked: a real directory owned by this user, mode 0700.
    static QString ensurePreviewDirectory();

    QString m_path;
    QString m_name;
    qint64 m_size;
};
