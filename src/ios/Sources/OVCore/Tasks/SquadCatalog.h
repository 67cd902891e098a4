#pragma once

#include "JSON/JSONValue.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

//! One deployable squad template of the catalogue.
struct SquadTemplate {
    struct Field {
        QString id; // "name", "repository" or "model"
        QString label;
        QStringList options; // allowed models; empty when the manifest gives none
        friend bool operator==(const Field&, const Field&) = default;
    };
    struct Agent {
        QString id; // the role
        QString title;
        QString skill;
        QString path; // relative to the template's folder: "vN/<skill>/SKILL.md"
        friend bool operator==(const Agent&, const Agent&) = default;
    };

    QString id;
    QString version;
    QString title;
    QString description;
    QString submitLabel;
    QString name;
    QList<Agent> agents;
    QList<Field> fields;

    friend bool operator==(const SquadTemplate&, const SquadTemplate&) = default;

    //! The one template that works on a code repository through the GitHub MCP server.
    bool development() const { return id == QLatin1String("development-squad"); }
    //! The instructions the default Manager carries out; APIError::invalidResponse when an input
    //! does not fit the template.
    QString deploymentPrompt(const QString& name, const QString& repository, const QString& model,
                             const QUuid& requestID) const;
};

//! The squad template catalogue and the small text checks its instructions share.
class SquadCatalog {
public:
    //! Fetches the bytes at an address; may be called from several waits at once.
    using Fetch = std::function<QCoro::Task<QByteArray>(QUrl, std::stop_token)>;

    static constexpr std::chrono::milliseconds budget{8000};
    //! The settings key of the catalogue's base address.
    static QString settingsKey();
    //! The base address ("/skills/" on the catalogue host), from the settings when they hold a
    //! usable https address (or http on the loopback host); it always ends in "/".
    static QString baseAddress();
    static QString repositoryPrefix() { return QStringLiteral("https://github.com/"); }
    static QString githubMCPAddress() {
        return QStringLiteral("https://api.githubcopilot.com/mcp/");
    }

    //! The templates that pass every rule, in index order; never fails. Index and manifests share
    //! one budget. `loadSquadCatalog` (Network) fetches them over HTTP.
    static QCoro::Task<QList<SquadTemplate>>
    load(Fetch fetch, std::chrono::milliseconds limit = budget, std::stop_token stop = {});

    //! The template ids of an index: the first 16 entries, valid strings only, each once.
    static QStringList ids(const QByteArray& index);
    //! The template of one manifest checked against the closed schema.
    static SquadTemplate parse(const QByteArray& manifest, const QString& id);
    //! owner/name from a pair or a repository web address; none when it is neither.
    static std::optional<QString> repository(const QString& text);
    //! Whether the whole value matches the pattern, case-sensitively.
    static bool matches(const QString& value, const QString& pattern);
};
