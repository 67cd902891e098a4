#include "Files/PackageArchive.h"

#include "Tasks/Workspace.h"

#include <QFile>

#include <zip.h>
#include <zlib.h>

#include <sys/stat.h>

namespace {

constexpr qint64 chunkBytes = 16'384;

struct OpenEntry {
    zip_file_t* handle = nullptr;
    ~OpenEntry() {
        if (handle)
            zip_fclose(handle);
    }
};

} // namespace

PackageArchive::PackageArchive(const QString& file) {
    int code = 0;
    m_archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &code);
    if (!m_archive)
        throw ReadError(QStringLiteral("无法打开演示文稿。"));
}

PackageArchive::~PackageArchive() {
    zip_discard(m_archive);
}

qint64 PackageArchive::count() const {
    return zip_get_num_entries(m_archive, 0);
}

PackageArchive::Entry PackageArchive::entry(qint64 index) const {
    zip_stat_t status;
    zip_stat_init(&status);
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &status) != 0)
        throw ReadError(QStringLiteral("无法读取演示文稿。"));
    return {status.index, QString::fromUtf8(status.name), status.size, status.crc};
}

bool PackageArchive::plainFile(const Entry& entry) const {
    if (entry.path.endsWith(QLatin1Char('/')))
        return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_archive, entry.index, 0, &system, &attributes) != 0)
        return false;
    // The low byte holds the MS-DOS attributes, whatever system wrote the entry.
    constexpr zip_uint32_t dosDirectory = 0x10;
    if (attributes & dosDirectory)
        return false;
    // Many writers give a Unix mode without its file type (Python's zipfile writes 0600 alone);
    // zip readers take such an entry for a plain file, and so does this.
    const mode_t type = mode_t(attributes >> 16) & S_IFMT;
    return system != ZIP_OPSYS_UNIX || type == 0 || type == S_IFREG;
}

bool PackageArchive::safePath(const QString& path) {
    if (path.toUtf8().size() > maximumPathBytes)
        return false;
    for (const QString& component : path.split(QLatin1Char('/'))) {
        if (!WorkspaceFile::safeName(component))
            return false;
    }
    return true;
}

std::optional<QByteArray> PackageArchive::extract(const Entry& entry, qint64& budget) const {
    OpenEntry file{zip_fopen_index(m_archive, entry.index, 0)};
    if (!file.handle)
        throw ReadError(QStringLiteral("无法读取演示文稿。"));
    QByteArray bytes;
    uLong crc = crc32(0, nullptr, 0);
    char chunk[chunkBytes];
    for (;;) {
        const zip_int64_t count = zip_fread(file.handle, chunk, sizeof chunk);
        if (count < 0) {
            // libzip checks the stored CRC itself at the end and reports a mismatch as a read
            // error; that is a damaged entry, not a failed read.
            if (zip_error_code_zip(zip_file_get_error(file.handle)) == ZIP_ER_CRC)
                return std::nullopt;
            throw ReadError(QStringLiteral("无法读取演示文稿。"));
        }
        if (count == 0)
            break;
        if (count > budget)
            throw ReadError(QStringLiteral("演示文稿过大。"));
        budget -= count;
        bytes.append(chunk, count);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk), uInt(count));
    }
    if (zip_uint64_t(bytes.size()) != entry.size || crc != entry.crc)
        return std::nullopt;
    return bytes;
}
