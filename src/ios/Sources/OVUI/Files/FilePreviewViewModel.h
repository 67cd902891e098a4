#pragma once

#include "Files/ArtifactTarget.h"
#include "Files/BrowserFile.h"
#include "Files/FilePreviewIssue.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <stop_token>

class AppStore;

//! The full-screen preview of one file: downloads a preview copy unless the declared size is
//! above the limit, reads the text of small text files for the source tab, and words every
//! failure. A new session (or dashboard sign-in for a team file) starts the page anew.
class FilePreviewViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(BrowserFile file READ file WRITE setFile NOTIFY fileChanged)
    Q_PROPERTY(QString origin READ origin WRITE setOrigin NOTIFY originChanged)
    //! An accessibility text size: the share and save labels are shortened.
    Q_PROPERTY(
        bool accessibilitySize READ accessibilitySize WRITE setAccessibilitySize NOTIFY changed)
    //! A phone held sideways: a slide deck then takes the whole screen.
    Q_PROPERTY(bool compactHeight READ compactHeight WRITE setCompactHeight NOTIFY changed)
    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString originText READ originText NOTIFY changed)
    //! The board task and node of a task artifact; a default value for any other file.
    Q_PROPERTY(ArtifactTarget target READ target WRITE setTarget NOTIFY changed)
    //! The origin is a link to the task while its board task is on the board.
    Q_PROPERTY(bool taskLinked READ taskLinked NOTIFY changed)
    Q_PROPERTY(QString linkText READ linkText NOTIFY changed)
    //! "所属节点" or "所属任务": the link at the accessibility sizes, and its hint.
    Q_PROPERTY(QString linkKind READ linkKind NOTIFY changed)
    //! The link's text as shown: its kind alone at accessibility sizes.
    Q_PROPERTY(QString linkLabel READ linkLabel NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(bool storedNameShown READ storedNameShown NOTIFY changed)
    Q_PROPERTY(QString storedName READ storedName NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(QString limitText READ limitText NOTIFY changed)
    Q_PROPERTY(QString loadingText READ loadingText NOTIFY changed)
    Q_PROPERTY(bool overLimit READ overLimit NOTIFY changed)
    Q_PROPERTY(QUrl localUrl READ localUrl NOTIFY changed)
    Q_PROPERTY(QString localPath READ localPath NOTIFY changed)
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY changed)
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
    Q_PROPERTY(bool wideSlides READ wideSlides NOTIFY changed)
    Q_PROPERTY(bool controlsShown READ controlsShown NOTIFY changed)
    Q_PROPERTY(QString actionsSymbol READ actionsSymbol NOTIFY changed)
    // Saving into a file area (FilePreviewSaving.cpp).
    //! Task artifacts and chat attachments only.
    Q_PROPERTY(bool saveMenuShown READ saveMenuShown NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    //! The save menu's accessibility label; `saveText` is what it shows.
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(QString saveText READ saveText NOTIFY changed)
    //! "下载或分享", or "分享" at accessibility sizes beside the save menu.
    Q_PROPERTY(QString shareText READ shareText NOTIFY changed)
    //! Display names of the teams the person may save into, in the store's order.
    Q_PROPERTY(QStringList writableTeams READ writableTeams NOTIFY changed)
    //! "保存到 " and the team awaiting confirmation; empty when none does.
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(bool savedShown READ savedShown NOTIFY changed)
    Q_PROPERTY(QString savedText READ savedText NOTIFY changed)
    Q_PROPERTY(BrowserFile savedFile READ savedFile NOTIFY changed)
    //! A team save was refused for want of a dashboard sign-in: its form is shown.
    Q_PROPERTY(bool linkDashboard READ linkDashboard NOTIFY changed)

public:
    enum class Stage {
        Refused,   // a team file outside the person's teams: nothing is downloaded
        Denied,    // the server refused (403)
        Dashboard, // the dashboard sign-in is needed (401 for a team file)
        Retry,     // a failure with "重试"
        Copy,      // the copy is shown
        Limit,     // the declared size is above the limit: "下载原件"
        Loading,
    };
    Q_ENUM(Stage)

    explicit FilePreviewViewModel(QObject* parent = nullptr);
    ~FilePreviewViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    BrowserFile file() const { return m_file; }
    void setFile(const BrowserFile& file);
    QString origin() const { return m_origin.value_or(QString()); }
    void setOrigin(const QString& origin);
    const ArtifactTarget& target() const { return m_target; }
    void setTarget(const ArtifactTarget& target);
    bool taskLinked() const;
    QString linkText() const;
    QString linkKind() const;
    QString linkLabel() const { return m_accessibilitySize ? linkKind() : linkText(); }
    //! Follows the origin link: the task's screen at the producing node, which says so when the
    //! task has gone.
    Q_INVOKABLE void openTarget();
    bool compactHeight() const { return m_compactHeight; }
    void setCompactHeight(bool compact);
    bool accessibilitySize() const { return m_accessibilitySize; }
    void setAccessibilitySize(bool accessibility);

    Stage stage() const;
    QString title() const;
    QString originText() const;
    QString sizeText() const;
    bool storedNameShown() const;
    QString storedName() const { return m_file.storedName(); }
    QString failureText() const { return m_failure ? m_failure->message : QString(); }
    QString limitText() const;
    QString loadingText() const;
    bool overLimit() const;
    QUrl localUrl() const;
    QString localPath() const { return m_download ? m_download->path() : QString(); }
    bool hasSource() const { return m_source.has_value(); }
    QString source() const { return m_source.value_or(QString()); }
    QString stateText() const { return m_state.value_or(QString()); }
    bool wideSlides() const;
    bool controlsShown() const { return !wideSlides() || m_showingActions; }
    QString actionsSymbol() const {
        return m_showingActions ? QStringLiteral("xmark") : QStringLiteral("ellipsis");
    }

    //! "重试": loads again.
    Q_INVOKABLE void retry();
    //! "下载原件": downloads whatever the limit.
    Q_INVOKABLE void downloadOriginal();
    Q_INVOKABLE void toggleActions();
    //! "下载或分享": a copy of the original at the chosen place. Returns false when it failed.
    Q_INVOKABLE bool saveCopy(const QUrl& destination);
    //! Puts the copy's location on the clipboard.
    Q_INVOKABLE void copyLocation() const;

    bool saveMenuShown() const;
    bool saving() const { return m_saving; }
    QString saveLabel() const;
    QString saveText() const;
    QString shareText() const;
    QStringList writableTeams() const;
    QString confirmText() const;
    bool savedShown() const { return m_saved.has_value(); }
    QString savedText() const;
    BrowserFile savedFile() const { return m_saved.value_or(BrowserFile()); }
    bool linkDashboard() const { return m_linkDashboard; }
    //! "保存到我的文件".
    Q_INVOKABLE void savePersonal();
    //! A team of the menu, by its place in `writableTeams`: asks for confirmation first.
    Q_INVOKABLE void askTeam(int index);
    Q_INVOKABLE void confirmTeam();
    Q_INVOKABLE void cancelTeam();
    //! The teams the person may write into.
    QList<Team> writable() const;
    //! The same team in `teams` while the person may still write into it.
    static std::optional<Team> writeTarget(const Team& team, const QList<Team>& teams,
                                           const QString& human);

    //! The page's access identity: the session id, or for a team file its dashboard access id.
    std::optional<QUuid> accessID() const;

signals:
    void storeChanged();
    void fileChanged();
    void originChanged();
    void changed();
    //! The full-size file arrived at `path` (`size` bytes), or was refused with 401, 403 or 404
    //! (an empty path): what an image gallery that opened this page learns from it.
    void galleryDownload(const BrowserFile& file, const QString& path, qint64 size);

private:
    QString extension() const;
    bool refused() const;
    //! Starts the page anew when its identity changed; a new dashboard sign-in after a refused
    //! team save asks for the team again.
    void follow();
    std::optional<QUuid> dashboardID() const;
    void restart();
    void startLoad();
    QCoro::Task<> load(std::stop_token stop);
    void readSource();
    QCoro::Task<> save(std::optional<Team> team);

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    BrowserFile m_file;
    std::optional<QString> m_origin;
    ArtifactTarget m_target;
    StoreSignals m_boardSignals;
    bool m_compactHeight = false;
    bool m_accessibilitySize = false;
    std::optional<QUuid> m_accessID;
    bool m_refused = false;

    std::shared_ptr<FileDownload> m_download;
    bool m_requestedOriginal = false;
    std::optional<QString> m_source;
    std::optional<FilePreviewIssue> m_failure;
    std::optional<QString> m_state;
    bool m_showingActions = false;
    bool m_saving = false;
    std::optional<Team> m_confirmTeam;
    std::optional<BrowserFile> m_saved;
    bool m_linkDashboard = false;
    std::optional<QUuid> m_dashboardID;
    bool m_wasWide = false;
    std::stop_source m_load;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
