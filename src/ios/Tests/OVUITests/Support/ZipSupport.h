/*
 * Builds small ZIP packages with libzip and damages them on demand. write() turns a list of
 * entries into an archive, document() supplies such a list for a minimal word-processing file, and
 * damageFirstEntry() patches an archive in place, so it has to run after write() has closed the
 * file. Failure is reported as false, without a reason.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zip.h>

#include <sys/stat.h>

//! Presentation packages written by the tests themselves, with the damage a test needs.
namespace zipsupport {

struct Entry {
    QString path;
    QByteArray bytes;
    bool stored = false; // written without compression
    bool directory = false;
    mode_t mode = S_IFREG | 0644;
    quint8 dosAttributes = 0; // the low byte of the external attributes
};

inline bool write(const QString& file, const QList<Entry>& entries) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const Entry& entry : entries) {
        const QByteArray name = entry.path.toUtf8();
        zip_int64_t index = -1;
        if (entry.directory) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The last argument, 0, leaves the buffer with its owner: libzip still reads
            // entry.bytes during zip_close(), so the entries must stay alive until then.
            zip_source_t* source = zip_source_buffer(archive, entry.bytes.constData(),
                                                     zip_uint64_t(entry.bytes.size()), 0);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(archive, zip_uint64_t(index),
                                     entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
            // The Unix mode takes the upper 16 bits and the DOS attributes the lowest 8: the
            // default mode, octal 0100644, is 0x81A4 and gives 0x81A40000.
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(entry.mode) << 16 | entry.dosAttributes);
        }
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

//! Overwrites the first data byte of the archive's first entry.
inline bool damageFirstEntry(const QString& file, char byte) {
    QFile archive(file);
    if (!archive.open(QIODevice::ReadWrite))
        return false;
    const QByteArray header = archive.read(30);
    if (header.size() < 30)
        return false;
    // Lengths in the header are little-endian pairs. The uchar casts keep a byte above 127 from
    // becoming negative, so C8 00 reads as 200.
    const auto little = [&](int at) {
        return int(uchar(header[at])) | int(uchar(header[at + 1])) << 8;
    };
    // The fixed local header is followed by the name, its length at offset 26, and the extra
    // field, its length at 28. For the 19-byte name [Content_Types].xml without an extra field the
    // data starts at 49.
    return archive.seek(30 + little(26) + little(28)) && archive.write(&byte, 1) == 1;
}

//! A one-paragraph word-processing document.
inline QList<Entry> document(const QString& text) {
    // The text goes into the XML unescaped, so an & or < in it would be read as markup.
    const QByteArray word = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    return {{"[Content_Types].xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas."
             "openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
             "PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-"
             "officedocument.wordprocessingml.document.main+xml\"/></Types>"},
            {"_rels/.rels",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://"
             "schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
            {"word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                                  "xmlns:w=\"" +
                                      word + "\"><w:body><w:p><w:r><w:t>" + text.toUtf8() +
                                      "</w:t></w:r></w:p></w:body></w:document>"}};
}

} // namespace zipsupport
