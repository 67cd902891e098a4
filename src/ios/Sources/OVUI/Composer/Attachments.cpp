#include "Composer/Attachments.h"

#include "Network/FileDownload.h"
#include "Wire/WireNames.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QSettings>
#include <QStringDecoder>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {

const QString kOctetStream = QStringLiteral("application/octet-stream");

[[noreturn]] void fail(const QString& text) {
    throw FileError(text);
}

bool isURLType(const QString& type) {
    return type == u"text/uri-list" || type == u"text/x-moz-url" ||
           type == u"application/x-qt-windows-mime;value=\"UniformResourceLocator\"";
}

QString baseName(const QString& name, const QString& fallback) {
    const QString base = QFileInfo(QFileInfo(name).fileName()).completeBaseName();
    return base.isEmpty() ? fallback : base;
}

QString suffixOf(const QString& name) {
    return QFileInfo(name).suffix();
}

//! Reads a whole file in pieces; an empty optional when it cannot be read.
std::optional<QByteArray> readWhole(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data;
    data.reserve(qsizetype(std::min(file.size(), limit)));
    constexpr qint64 piece = 1 << 20;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(piece);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return std::nullopt;
        // A file that grew past the limit while being read is refused as well.
        if (data.size() + chunk.size() > limit)
            return std::nullopt;
        data += chunk;
    }
    return data;
}

QString tooLarge(qint64 limit) {
    return QStringLiteral("文件超过 %1 MB，无法上传。").arg(limit / (1024 * 1024));
}

} // namespace

namespace Attachments {

qint64 maxBytes() {
    const qint64 value =
        QSettings().value(QStringLiteral("upload.maxBytes"), defaultMaxBytes).toLongLong();
    return value > 0 ? value : defaultMaxBytes;
}

Attachment photo(const QByteArray& data, const QString& name) {
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    const QMimeType type = QMimeDatabase().mimeTypeForData(data);
    if (!reader.canRead() || !type.name().startsWith(u"image/") || type.preferredSuffix().isEmpty())
        fail(QStringLiteral("文件已损坏，无法读取。"));
    return Attachment{QUuid::createUuid(),
                      baseName(name, QStringLiteral("照片")) + u'.' + type.preferredSuffix(),
                      type.name(), data, std::nullopt};
}

Attachment named(const QString& name, QByteArray data) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const QString mime = type.isValid() && !type.isDefault() ? type.name() : kOctetStream;
    return Attachment{QUuid::createUuid(), name, mime, std::move(data), std::nullopt};
}

QCoro::Task<Attachment> imported(QList<ItemProvider> providers, bool imagesOnly) {
    if (providers.isEmpty())
        fail(QStringLiteral("没有可粘贴的图片。"));
    if (providers.size() > 1)
        fail(QStringLiteral("请一次添加一个附件。"));
    const ItemProvider provider = providers.first();
    const QMimeDatabase database;
    QList<QMimeType> types;
    for (const QString& name : provider.types)
        if (const QMimeType type = database.mimeTypeForName(name); type.isValid())
            types.append(type);
    QList<QMimeType> images;
    for (const QMimeType& type : types)
        if (type.name().startsWith(u"image/"))
            images.append(type);
    for (qsizetype index = 0; index < images.size(); ++index) {
        try {
            const QByteArray data = co_await provider.load(images.at(index).name());
            co_return photo(data, provider.suggestedName.value_or(QStringLiteral("照片")));
        } catch (...) {
            if (index == images.size() - 1)
                throw;
        }
    }
    if (imagesOnly)
        fail(QStringLiteral("没有可粘贴的图片。"));
    const auto file = std::find_if(types.begin(), types.end(),
                                   [](const QMimeType& type) { return !isURLType(type.name()); });
    if (file == types.end())
        fail(QStringLiteral("请从“选择文件”添加原件。"));
    const QByteArray data = co_await provider.load(file->name());
    QString name = QFileInfo(provider.suggestedName.value_or(QStringLiteral("附件"))).fileName();
    if (suffixOf(name).isEmpty() && !file->preferredSuffix().isEmpty())
        name += u'.' + file->preferredSuffix();
    co_return Attachment{QUuid::createUuid(), name, file->name(), data, std::nullopt};
}

QCoro::Task<Attachment> readFile(QString path, qint64 limit) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        fail(QStringLiteral("无法读取文件。"));
    if (info.size() > limit)
        fail(tooLarge(limit));
    // Built outside co_await: GCC 12 mishandles lambdas inside one.
    const auto work = [path, limit] { return readWhole(path, limit); };
    QFuture<std::optional<QByteArray>> future = QtConcurrent::run(work);
    std::optional<QByteArray> data = co_await future;
    if (!data)
        fail(QFileInfo(path).size() > limit ? tooLarge(limit) : QStringLiteral("无法读取文件。"));
    co_return named(info.fileName(), std::move(*data));
}

QList<ItemProvider> providers(const QList<QUrl>& urls) {
    QList<ItemProvider> items;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            items.append(ItemProvider{{QStringLiteral("text/uri-list")}, std::nullopt, {}});
            continue;
        }
        const QString path = url.toLocalFile();
        const QString mime = named(path, {}).mime;
        // The file itself is what the item offers; it is read like a picked file.
        items.append(ItemProvider{
            {mime}, QFileInfo(path).fileName(), [path](QString) -> QCoro::Task<QByteArray> {
                co_return (co_await readFile(path, maxBytes())).data;
            }});
    }
    return items;
}

QList<ItemProvider> providers(const QMimeData& data) {
    if (data.hasUrls() && std::all_of(data.urls().begin(), data.urls().end(),
                                      [](const QUrl& url) { return url.isLocalFile(); }))
        return providers(data.urls());
    QStringList types = data.formats();
    QHash<QString, QByteArray> bytes;
    for (const QString& type : std::as_const(types))
        bytes.insert(type, data.data(type));
    if (data.hasImage() && std::none_of(types.begin(), types.end(), [](const QString& type) {
            return type.startsWith(u"image/");
        })) {
        // An image copied inside Qt arrives as a QImage only; it is offered as PNG.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        qvariant_cast<QImage>(data.imageData()).save(&buffer, "PNG");
        types.prepend(QStringLiteral("image/png"));
        bytes.insert(QStringLiteral("image/png"), png);
    }
    return {ItemProvider{types, std::nullopt, [bytes](QString type) -> QCoro::Task<QByteArray> {
                             co_return bytes.value(type);
                         }}};
}

std::optional<QString> textExcerpt(const Attachment& attachment) {
    static const QStringList textual{"md", "markdown", "txt", "csv", "tsv", "json", "log"};
    if (!attachment.mime.startsWith(u"text/") &&
        !textual.contains(suffixOf(attachment.name).toLower()))
        return std::nullopt;
    const QByteArray& data = attachment.data;
    qsizetype length = std::min<qsizetype>(data.size(), 4096);
    if (data.size() > length)
        while (length > 0 && (quint8(data.at(length)) & 0xC0) == 0x80)
            --length;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(data).first(length));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

JSONObject content(const Attachment& attachment) {
    return JSONObject{{QStringLiteral("msgtype"), attachment.mime.startsWith(u"image/")
                                                      ? wire::msgtype::image
                                                      : wire::msgtype::file},
                      {QStringLiteral("url"), attachment.mediaURI.value_or(QString())},
                      {QStringLiteral("filename"), attachment.name},
                      {QStringLiteral("info"),
                       JSONObject{{QStringLiteral("mimetype"), attachment.mime},
                                  {QStringLiteral("size"), double(attachment.data.size())}}}};
}

} // namespace Attachments
