#pragma once

#include "Room/MessageReader.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

//! "已读 3", or "已发送" while nobody is listed.
QString groupSummary(const QList<MessageReader>& readers);
//! One reader's state, or "已读 2 · 未读 1" for several.
QString summary(const QList<MessageReader>& readers);
//! How the agents took a supplement; none without receipts.
std::optional<QString> supplementSummary(const QList<SupplementReceipt>& receipts);
//! The text of one supplement receipt.
QString receiptDetail(const SupplementReceipt& receipt);

//! One member line of a message's read status list, ready to draw.
struct ReadStatusLine {
    Q_GADGET
    QML_VALUE_TYPE(readStatusLine)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString userLine MEMBER userLine)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(bool detailAccepted MEMBER detailAccepted)
    Q_PROPERTY(QString mark MEMBER mark)

public:
    QString id;
    QString name;
    //! The user id under the name; empty when not shown.
    QString userLine;
    //! The supplement receipt's text; empty without one.
    QString detail;
    bool detailAccepted = false;
    //! "已读", "未读", or empty for a member that is no reader.
    QString mark;

    bool operator==(const ReadStatusLine&) const = default;
};

//! Readers that read first; with group read status the readers lead, else the receipts do.
QList<ReadStatusLine> readStatusLines(QList<MessageReader> readers,
                                      const QList<SupplementReceipt>& receipts, bool group,
                                      const QMap<QString, QString>& members);
