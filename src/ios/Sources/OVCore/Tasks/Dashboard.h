#pragma once

#include "JSON/JSONDecoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

//! The two folders into which the app saves files; the raw value is the folder name.
enum class SaveDirectory { Chat, Task };

QString rawValue(SaveDirectory directory);
std::optional<SaveDirectory> saveDirectoryFromRawValue(const QString& text);

//! The name the person gave a saved file: undoes the "<UUID>-" prefix that saving puts before it,
//! for a path of one save folder and one file.
std::optional<QString> savedDisplayName(const QStringList& path);

struct ChatMessage;
struct Team;

//! One file or folder of a team's collaboration area.
struct TeamFile {
    QString team;           // the team's `name`, sent as the "team" query item
    QString root;           // "teams/<team key>/shared/"
    QStringList components; // below the root, the entry's own name last
    bool directory = false;
    std::optional<qint64> size;

    friend bool operator==(const TeamFile&, const TeamFile&) = default;

    QString name() const { return components.isEmpty() ? QString() : components.last(); }
    QString displayName() const;
    QString key() const { return components.join(QLatin1Char('/')); }
    QString id() const;

    //! The dashboard side's name rule: a safe name without control characters or DEL.
    static bool valid(const QString& text);
    //! The root of a team's area from its key.
    static QString rootFor(const QString& teamKey);

    // File references a message carries (FileReferences.cpp): a structured content under
    // `contentKey()` and the same list in readable form at the end of the body.

    static QString contentKey();
    //! {"key", "name", "workspace": {"kind": "team", "ownerName"}, "size"?}.
    JSONValue reference() const;
    //! {"refs": [...]} of the first 20 files.
    static JSONValue payload(const QList<TeamFile>& files);
    //! The first 20 valid references of a content ({"refs"} or a bare array) among known teams.
    static QList<TeamFile> references(const std::optional<JSONValue>& value,
                                      const QList<Team>& teams);
    //! A message's references: its structured content, else a byte-exact readable list.
    static QList<TeamFile> references(const ChatMessage& message, const QList<Team>& teams);
    //! The body to send: the text (or a placeholder) followed by the readable list.
    static QString body(const QString& text, const QList<TeamFile>& references);
    //! The body to show: without the readable list of exactly these references.
    static QString displayBody(const QString& body, const QList<TeamFile>& references);

private:
    static QString suffix(const QList<TeamFile>& files);
};

//! The dashboard's listing of one folder.
struct DashboardListing {
    struct Item {
        QString key; // a folder's key may end in "/"
        std::optional<qint64> size;
        bool isPrefix = false;
        static Item decode(const JSONReader& reader);
    };
    QString root;
    QList<Item> objects;

    //! The entries lying directly in `folder`, keep markers of empty folders left out.
    QList<TeamFile> entries(const QString& team, const QStringList& folder) const;
    static DashboardListing decode(const JSONReader& reader);
};
