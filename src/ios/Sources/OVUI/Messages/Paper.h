#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

//! A work as the works endpoint describes it, read strictly: a member of the wrong type makes
//! the whole reply unreadable.
struct Paper {
    struct Author {
        std::optional<QString> given;
        std::optional<QString> family;
        std::optional<QString> name;
    };

    QStringList title;
    QList<Author> author;
    std::optional<QString> abstract;
    //! "date-parts" and the like: year, month, day.
    QMap<QString, QList<QList<qint64>>> published;
    QStringList journal;

    //! The reply envelope {"message": work}; none when it does not decode or the first title
    //! is missing or empty.
    static std::optional<Paper> fromReply(const QByteArray& body);

    //! The first journal and the year, those present, joined by " · ".
    QString publication() const;
    QString authors() const;
    //! The abstract as plain text with single blanks; none without an abstract.
    std::optional<QString> summary() const;
};
