#include "Chat/ReadStatus.h"

#include <algorithm>

namespace {

qsizetype readCount(const QList<MessageReader>& readers) {
    return std::count_if(readers.begin(), readers.end(),
                         [](const MessageReader& reader) { return reader.read; });
}

using Kind = SupplementReceipt::Status::Kind;

} // namespace

QString groupSummary(const QList<MessageReader>& readers) {
    if (readers.isEmpty())
        return QStringLiteral("已发送");
    return QStringLiteral("已读 %1").arg(readCount(readers));
}

QString summary(const QList<MessageReader>& readers) {
    if (readers.isEmpty())
        return QStringLiteral("已发送");
    if (readers.size() == 1) {
        const MessageReader& reader = readers.first();
        if (reader.acceptedSupplement)
            return QStringLiteral("已补充到当前轮");
        return reader.read ? QStringLiteral("已读") : QStringLiteral("未读");
    }
    const qsizetype read = readCount(readers);
    return QStringLiteral("已读 %1 · 未读 %2").arg(read).arg(readers.size() - read);
}

std::optional<QString> supplementSummary(const QList<SupplementReceipt>& receipts) {
    if (receipts.isEmpty())
        return std::nullopt;
    const auto count = [&](Kind kind) {
        return std::count_if(receipts.begin(), receipts.end(),
                             [&](const SupplementReceipt& r) { return r.status.kind == kind; });
    };
    if (receipts.size() == 1) {
        switch (receipts.first().status.kind) {
        case Kind::unconfirmed:
            return QStringLiteral("补充待确认");
        case Kind::accepted:
            return QStringLiteral("已补充到当前轮");
        case Kind::rejected:
            return QStringLiteral("补充被拒绝");
        }
    }
    QString text = QStringLiteral("已接受 %1/%2").arg(count(Kind::accepted)).arg(receipts.size());
    if (const qsizetype rejected = count(Kind::rejected); rejected > 0)
        text += QStringLiteral(" · 已拒绝 %1").arg(rejected);
    return text;
}

QString receiptDetail(const SupplementReceipt& receipt) {
    switch (receipt.status.kind) {
    case Kind::accepted:
        return QStringLiteral("已接受补充");
    case Kind::unconfirmed:
        return QStringLiteral("暂无补充回执");
    case Kind::rejected:
        break;
    }
    const QString reason = receipt.status.reason.value_or(QString());
    if (reason == u"run_ended")
        return QStringLiteral("补充被拒绝 · 本轮已结束");
    if (reason == u"run_ending")
        return QStringLiteral("补充被拒绝 · 本轮正在结束");
    if (reason == u"native_control_rejected")
        return QStringLiteral("运行时拒绝了补充");
    return QStringLiteral("补充被拒绝");
}

QList<ReadStatusLine> readStatusLines(QList<MessageReader> readers,
                                      const QList<SupplementReceipt>& receipts, bool group,
                                      const QMap<QString, QString>& members) {
    std::stable_partition(readers.begin(), readers.end(),
                          [](const MessageReader& reader) { return reader.read; });
    const auto reader = [&](const QString& id) -> const MessageReader* {
        const auto found = std::find_if(readers.begin(), readers.end(),
                                        [&](const MessageReader& r) { return r.id == id; });
        return found == readers.end() ? nullptr : &*found;
    };
    const auto receipt = [&](const QString& id) -> const SupplementReceipt* {
        const auto found = std::find_if(receipts.begin(), receipts.end(),
                                        [&](const SupplementReceipt& r) { return r.id == id; });
        return found == receipts.end() ? nullptr : &*found;
    };
    QStringList ids;
    const auto add = [&](const QString& id) {
        if (!ids.contains(id))
            ids.append(id);
    };
    if (group) {
        for (const MessageReader& r : readers)
            add(r.id);
        for (const SupplementReceipt& r : receipts)
            add(r.id);
    } else {
        for (const SupplementReceipt& r : receipts)
            add(r.id);
        for (const MessageReader& r : readers)
            add(r.id);
    }
    QList<ReadStatusLine> lines;
    for (const QString& id : ids) {
        const MessageReader* r = reader(id);
        const SupplementReceipt* s = receipt(id);
        ReadStatusLine line;
        line.id = id;
        line.name = r ? r->name : members.value(id, id);
        if (line.name != id && (group || s))
            line.userLine = id;
        if (s) {
            line.detail = receiptDetail(*s);
            line.detailAccepted = s->status.kind == Kind::accepted;
        }
        if (r)
            line.mark = r->read ? QStringLiteral("已读") : QStringLiteral("未读");
        lines.append(line);
    }
    return lines;
}
