#pragma once

#include "Network/AccountSession.h"
#include "Network/FileDownload.h"
#include "Tasks/Dashboard.h"
#include "Tasks/Team.h"
#include "Tasks/Workspace.h"

#include <QCoroTask>
#include <QMetaType>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <stop_token>
#include <variant>

class AppStore;

//! The one file value of the file screens: a workspace file (personal file, task artifact or chat
//! attachment) or a file of a team's collaboration area. QML carries it opaquely.
class BrowserFile {
    Q_GADGET
    QML_VALUE_TYPE(browserFile)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString storedName READ storedName CONSTANT)

public:
    BrowserFile() = default;
    static BrowserFile workspace(WorkspaceFile file) { return BrowserFile(std::move(file)); }
    static BrowserFile team(TeamFile file) { return BrowserFile(std::move(file)); }

    const WorkspaceFile* workspaceFile() const { return std::get_if<WorkspaceFile>(&m_value); }
    const TeamFile* teamFile() const { return std::get_if<TeamFile>(&m_value); }

    //! Folders inside the file's area, the file's own name last.
    QStringList path() const;
    QString displayName() const;
    //! One line saying where the file comes from.
    QString source() const;
    //! The name the file is stored under; its extension picks the renderer.
    QString storedName() const;
    std::optional<qint64> size() const;

    friend bool operator==(const BrowserFile&, const BrowserFile&) = default;

    //! A preview copy of the file; none when the result no longer applies (cancelled, another
    //! session, for a team file a lost team or a new dashboard sign-in). Errors pass unchanged.
    static QCoro::Task<std::shared_ptr<FileDownload>> original(BrowserFile file,
                                                               QPointer<AppStore> store,
                                                               AccountSession session,
                                                               std::stop_token stop);

private:
    explicit BrowserFile(std::variant<WorkspaceFile, TeamFile> value) : m_value(std::move(value)) {}

    std::variant<WorkspaceFile, TeamFile> m_value;
};

//! The case first, then every field of the file.
size_t qHash(const BrowserFile& file, size_t seed = 0);

//! Whether a team file lies in the shared area of one of the given teams.
bool isVisible(const TeamFile& file, const QList<Team>& teams);
