#pragma once

#include "Files/BrowserFile.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"
#include "Style/KeyedListModel.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>
#include <stop_token>

class AppStore;

//! One drawn row of a folder listing or a search: a folder button, a file, a child folder still
//! loading or known to be empty (tree mode).
class FileListingViewModel;

struct FileListingRow {
    enum class Kind { Folder, File, Loading, Empty };
    QString key;
    Kind kind = Kind::File;
    QString name;
    //! Folder rows: "folder" or "folder.fill"; picked files: "paperclip" or "link".
    QString symbol;
    //! Tree depth: each level indents by 12 points.
    int depth = 0;
    //! Folder rows: the child path, joined by "/".
    QString path;
    BrowserFile file;
    //! Search results: where the file lies.
    QString source;
    friend bool operator==(const FileListingRow&, const FileListingRow&) = default;
};

class FileListingRows : public KeyedListModel<FileListingRow, &FileListingRow::key> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        NameRole,
        SymbolRole,
        DepthRole,
        PathRole,
        FileRole,
        SourceRole,
        ListingRole,
        StoreRole,
        PickingRole
    };
    explicit FileListingRows(FileListingViewModel* listing);
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void apply(QList<FileListingRow> rows) { applyRows(std::move(rows)); }
    const QList<FileListingRow>& rows() const { return m_rows; }

private:
    FileListingViewModel* m_listing;
};

//! The folder listing of one file area (the personal area, or a team's collaboration area when
//! `team` names one): the open folder as a list, tree or grid, or the whole area's files whose
//! path contains the search text. Only the newest load writes; a dashboard 401 ends the team
//! area's access until the next sign-in.
class FileListingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    //! While on screen the listing loads; leaving cancels the keyed load.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)
    //! Another identity (area, team title, dashboard sign-in) starts the listing afresh.
    Q_PROPERTY(QString identity READ identity WRITE setIdentity NOTIFY changed)
    Q_PROPERTY(QString team READ team WRITE setTeam NOTIFY changed)
    Q_PROPERTY(bool picking READ picking WRITE setPicking NOTIFY changed)
    //! Owned by the browser: the listing asks for another with `folderRequested`.
    Q_PROPERTY(QStringList folder READ folder WRITE setFolder NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(bool tree READ tree NOTIFY changed)
    Q_PROPERTY(bool grid READ grid NOTIFY changed)
    Q_PROPERTY(QString treeSymbol READ treeSymbol NOTIFY changed)
    Q_PROPERTY(QString treeLabel READ treeLabel NOTIFY changed)
    Q_PROPERTY(QString gridSymbol READ gridSymbol NOTIFY changed)
    Q_PROPERTY(QString gridLabel READ gridLabel NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(bool crumbsShown READ crumbsShown NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool expired READ expired NOTIFY changed)
    Q_PROPERTY(QString failure READ failureText NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(FileListingRows* rows READ rowModel CONSTANT)

public:
    struct Entry {
        QString name;
        //! None for a folder.
        std::optional<BrowserFile> file;
        //! A file and a folder of one name stand side by side.
        QString id() const { return file ? name : name + QLatin1Char('/'); }
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit FileListingViewModel(QObject* parent = nullptr);
    ~FileListingViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    const QString& identity() const { return m_identity; }
    void setIdentity(const QString& identity);
    const QString& team() const { return m_team; }
    void setTeam(const QString& team);
    bool picking() const { return m_picking; }
    void setPicking(bool picking);
    const QStringList& folder() const { return m_folder; }
    void setFolder(const QStringList& folder);
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);
    bool tree() const { return m_tree; }
    bool grid() const { return m_grid; }
    QString treeSymbol() const;
    QString treeLabel() const;
    QString gridSymbol() const;
    QString gridLabel() const;
    int columns() const { return m_grid ? 2 : 1; }
    bool crumbsShown() const { return m_search.isEmpty() && !m_folder.isEmpty(); }
    bool loading() const { return m_loading; }
    bool expired() const { return m_expired; }
    const std::optional<QString>& failure() const { return m_failure; }
    QString failureText() const { return m_failure.value_or(QString()); }
    bool searching() const { return !m_search.isEmpty(); }
    QString emptyText() const;
    FileListingRows* rowModel() { return &m_rows; }
    //! "list" or "search", then the open folder: what the body shows.
    QStringList listing() const;
    //! The files of the search, before filtering.
    const QList<BrowserFile>& matches() const { return m_matches; }
    //! The search results: matches whose path contains the text, ignoring case.
    QList<BrowserFile> results() const;

    Q_INVOKABLE void toggleTree();
    Q_INVOKABLE void toggleGrid();
    Q_INVOKABLE void clearSearch() { setSearch(QString()); }
    //! -1 is "根目录".
    Q_INVOKABLE void openCrumb(int index);
    //! A folder row: opens it, or in tree mode opens or closes it in place.
    Q_INVOKABLE void tapFolder(const QString& path);
    //! A file row in pick mode.
    Q_INVOKABLE void pick(const BrowserFile& file);
    //! "重试" and pull to refresh: loads again whatever was loaded.
    Q_INVOKABLE void reload();

    //! A tap on a row: the search field gives up the keyboard.
    Q_INVOKABLE void dismissSearch() { emit searchDismissed(); }

    //! Runs the keyed load unless the shown listing is already loaded.
    void show();

    //! The entries of one folder of the area, in reply order; unsafe names left out.
    static QCoro::Task<QList<Entry>> list(APIClient& api, AccountSession session,
                                          std::optional<Team> team, QString person,
                                          QStringList folder, std::stop_token stop);

signals:
    void storeChanged();
    void changed();
    void folderRequested(const QStringList& folder);
    void picked(const BrowserFile& file);
    void searchDismissed();

private:
    //! The profile name, when it is one safe path component.
    std::optional<QString> person() const;
    std::optional<Team> areaTeam() const;
    //! Everything back to its first state, then one load.
    void restart();
    void cancelKeyed();
    QCoro::Task<> runKeyed(std::stop_token stop);
    QCoro::Task<> load(std::stop_token stop);
    QCoro::Task<> searchPersonal(APIClient& api, AccountSession session, QString person,
                                 std::stop_token stop, QUuid request);
    QCoro::Task<> searchTeam(APIClient& api, AccountSession session, Team team,
                             std::stop_token stop, QUuid request);
    QCoro::Task<> loadChild(QString path, std::stop_token stop);
    bool current(const QUuid& request, const std::stop_token& stop, const QUuid& session) const;
    void showFailure(const std::exception_ptr& error);
    void keyChanged(const QStringList& before);
    void rebuild();
    void addRows(QList<FileListingRow>& rows, const QStringList& path, int depth,
                 QSet<QString>& waiting) const;
    FileListingRow fileRow(const BrowserFile& file, const QString& key) const;

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_team;
    bool m_picking = false;
    QStringList m_folder;
    QString m_search;
    bool m_tree = false;
    bool m_grid = false;
    QSet<QString> m_expanded;
    QMap<QString, QList<Entry>> m_entries;
    QList<BrowserFile> m_matches;
    bool m_loading = false;
    std::optional<QString> m_failure;
    bool m_expired = false;
    QUuid m_request = QUuid::createUuid();
    std::optional<QStringList> m_loaded;
    bool m_shown = false;
    QString m_identity;
    bool m_showPending = false;
    std::stop_source m_keyed;
    //! The listing key of the running keyed load.
    std::optional<QStringList> m_keyedFor;
    std::stop_source m_life;
    QHash<QString, std::stop_source> m_children;
    FileListingRows m_rows;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
