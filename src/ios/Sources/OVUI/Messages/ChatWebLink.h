#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

//! Where links lead: the works endpoint of paper cards, the DOI resolvers and the Matrix
//! permalink host. User defaults ("links.worksEndpoint", "links.doiHosts",
//! "links.permalinkHost") with the public services as their defaults.
struct LinkSettings {
    QUrl worksEndpoint;
    QStringList doiHosts;
    QString permalinkHost;

    static LinkSettings stored();
};

//! A web link a message may open inside the app: http or https, a host that is not the
//! permalink host, no user name or password.
struct ChatWebLink {
    QUrl id;

    static std::optional<ChatWebLink> from(const QUrl& url, const LinkSettings& settings);
    //! The DOI of a resolver link, still percent-encoded; none otherwise, and none for a path
    //! with "." or ".." segments, which would leave the works path.
    std::optional<QString> doi(const LinkSettings& settings) const;

    bool operator==(const ChatWebLink&) const = default;
};
