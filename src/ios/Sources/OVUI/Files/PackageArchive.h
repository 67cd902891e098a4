#pragma once

#include "Network/FileDownload.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct zip;

//! A presentation package's ZIP archive, read within the limits every reader here keeps: plain
//! files only, paths of at most 256 bytes made of safe names, a byte budget, and each entry's
//! size and CRC-32 checked against the archive's.
class PackageArchive {
public:
    //! A read that failed (the archive, an entry, the byte budget); a damaged entry is not one.
    class ReadError : public FileError {
    public:
        using FileError::FileError;
    };

    struct Entry {
        quint64 index = 0;
        QString path;
        quint64 size = 0;
        quint32 crc = 0;
    };

    static constexpr int maximumEntries = 512;
    static constexpr int maximumPathBytes = 256;

    //! Opens the file for reading; throws ReadError when it is no archive.
    explicit PackageArchive(const QString& file);
    ~PackageArchive();
    PackageArchive(const PackageArchive&) = delete;
    PackageArchive& operator=(const PackageArchive&) = delete;

    qint64 count() const;
    //! Throws ReadError when the entry's record cannot be read.
    Entry entry(qint64 index) const;
    //! Not a folder, a link or any other special file, by its name and attributes as zip readers
    //! take them: a Unix mode without a file type is a plain file.
    bool plainFile(const Entry& entry) const;
    //! At most 256 bytes, every component a safe name (so no "", ".", "..", "\" or NUL).
    static bool safePath(const QString& path);
    //! The entry's bytes, each chunk taken from `budget`; none when the extracted size or CRC-32
    //! differs from the archive's. Throws ReadError when the read fails or outgrows the budget.
    std::optional<QByteArray> extract(const Entry& entry, qint64& budget) const;

private:
    zip* m_archive = nullptr;
};
