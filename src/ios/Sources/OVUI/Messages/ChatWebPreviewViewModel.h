#pragma once

#include "Messages/ChatWebLink.h"
#include "Messages/Paper.h"
#include "Store/RunningTasks.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>
#include <stop_token>

//! The in-app preview of a tapped web link: the page in a throw-away web view that may go
//! nowhere but this link, or for a DOI link the paper card read from the works endpoint. Every
//! failure ends in the same view; reload starts over.
class ChatWebPreviewViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY changed)
    Q_PROPERTY(QString host READ host NOTIFY changed)
    Q_PROPERTY(bool paperLink READ paperLink NOTIFY changed)
    //! The web page to load; empty for a paper link or while failed.
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY changed)
    Q_PROPERTY(bool pageShown READ pageShown NOTIFY changed)
    //! Each reload counts on, so the view builds a fresh page.
    Q_PROPERTY(int reloads READ reloads NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool loadingPaper READ loadingPaper NOTIFY changed)
    Q_PROPERTY(bool paperShown READ paperShown NOTIFY changed)
    Q_PROPERTY(QString publicationLine READ publicationLine NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString authors READ authors NOTIFY changed)
    Q_PROPERTY(QString doiLine READ doiLine NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY changed)

public:
    //! How long a page or paper may take before it counts as failed.
    static constexpr int kLoadTimeoutMs = 60'000;

    explicit ChatWebPreviewViewModel(QObject* parent = nullptr);
    ~ChatWebPreviewViewModel() override;

    //! The links settings are read once, when the link is set.
    QString link() const { return m_link ? m_link->id.toString() : QString(); }
    void setLink(const QString& link);
    void setLink(const QString& link, const LinkSettings& settings);
    QString host() const { return m_link ? m_link->id.host() : QString(); }
    bool paperLink() const { return m_doi.has_value(); }
    QUrl pageUrl() const;
    bool pageShown() const { return !pageUrl().isEmpty(); }
    int reloads() const { return m_reloads; }
    bool failed() const { return m_failed; }
    bool loadingPaper() const { return m_doi && !m_paper && !m_failed; }
    bool paperShown() const { return m_paper.has_value() && !m_failed; }
    QString publicationLine() const;
    QString title() const;
    QString authors() const { return m_paper ? m_paper->authors() : QString(); }
    QString doiLine() const { return m_doi ? QStringLiteral("DOI ") + *m_doi : QString(); }
    //! The abstract, or the notice that there is none.
    QString summary() const;
    bool hasSummary() const;

    Q_INVOKABLE void reload();
    //! Whether the page may go to `url`: only links that qualify for the preview.
    Q_INVOKABLE bool allowsNavigation(const QUrl& url) const;
    //! The web view started, finished or failed a load; a cancelled one (a newer navigation
    //! replaced it) is no failure.
    Q_INVOKABLE void pageStarted();
    Q_INVOKABLE void pageFinished(bool succeeded, bool cancelled);
    //! "打开原文": the link leaves the app (http, https and mail only).
    Q_INVOKABLE void openOriginal() const;

signals:
    void changed();

private:
    void start();
    void fail();
    QCoro::Task<> loadPaper(quint64 generation, std::stop_token stop);

    LinkSettings m_settings;
    std::optional<ChatWebLink> m_link;
    std::optional<QString> m_doi;
    std::optional<Paper> m_paper;
    int m_reloads = 0;
    bool m_failed = false;
    quint64 m_generation = 0;
    std::stop_source m_stop;
    QTimer m_timeout;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
