#pragma once

#include "Store/Draft.h"
#include "JSON/JSONValue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

class QMimeData;
class QUrl;

//! The attachment of a draft as it is made from raw input and sent: photos named by the type
//! their bytes show, pasted and dropped items, files read from disk, the excerpt of a text file
//! and the content of the file or image message.
namespace Attachments {

//! One pasted or dropped item: the types it offers (MIME names, its own order) and their data.
struct ItemProvider {
    QStringList types;
    std::optional<QString> suggestedName;
    std::function<QCoro::Task<QByteArray>(QString type)> load;
};

inline constexpr qint64 defaultMaxBytes = 100 * 1024 * 1024;
//! The largest file the upload accepts: the user default "upload.maxBytes", 100 MiB unless set.
qint64 maxBytes();

//! An image attachment named `name` (without its extension, "照片" when empty) plus the
//! extension of the type the bytes hold. Throws `FileError` for bytes that are no image.
Attachment photo(const QByteArray& data, const QString& name);
//! The one attachment of a paste or drop. Throws `FileError` with the user text.
QCoro::Task<Attachment> imported(QList<ItemProvider> providers, bool imagesOnly);
//! A file read from disk off the main thread, refused before reading when over `limit` bytes.
QCoro::Task<Attachment> readFile(QString path, qint64 limit);
//! An attachment with a fresh id and the MIME type its name suggests.
Attachment named(const QString& name, QByteArray data);

//! The items of a clipboard's or a drop's data: one per local file, else one for the whole.
QList<ItemProvider> providers(const QMimeData& data);
//! The items of dropped URLs, one per URL.
QList<ItemProvider> providers(const QList<QUrl>& urls);

//! The first 4,096 bytes of a text file, cut before a split character; none for other files
//! or bytes that are no UTF-8.
std::optional<QString> textExcerpt(const Attachment& attachment);
//! "msgtype", "url", "filename" and "info" of the message that carries the attachment.
JSONObject content(const Attachment& attachment);

} // namespace Attachments
