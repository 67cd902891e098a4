#pragma once

#include "Network/FileDownload.h"
#include "Store/Draft.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"
#include "Text/FileNames.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <stop_token>

class AppStore;

//! The attachment of an unsent draft, before it is sent: its bytes are written into a preview
//! copy for the same renderers and limits as received files. Nothing is uploaded or downloaded,
//! and the draft is never changed; a copy that cannot be written leaves the draft ready to send.
//!
//! Opened for the draft of `draftKey` in the store (the composer's attachment chip does that),
//! or for an attachment handed in from C++.
class DraftPreviewViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY changed)
    //! The draft's room, "|" and its thread root (empty outside a thread).
    Q_PROPERTY(QString draftKey READ draftKey WRITE setDraftKey NOTIFY changed)
    Q_PROPERTY(bool compactHeight READ compactHeight WRITE setCompactHeight NOTIFY changed)
    Q_PROPERTY(bool hasAttachment READ hasAttachment NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(QString limitText READ limitText NOTIFY changed)
    Q_PROPERTY(QUrl localUrl READ localUrl NOTIFY changed)
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY changed)
    Q_PROPERTY(QString source READ source NOTIFY changed)
    //! A slide deck on a phone held sideways takes the whole width; the caption moves to the bar.
    Q_PROPERTY(bool wideSlides READ wideSlides NOTIFY changed)

public:
    enum class Stage {
        TooLarge, // "文件超过 N MiB 预览上限。"
        Failed,   // "无法打开此附件，草稿已保留。"
        Opening,  // "正在打开附件…"
        Content,
    };
    Q_ENUM(Stage)

    explicit DraftPreviewViewModel(QObject* parent = nullptr);
    ~DraftPreviewViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString draftKey() const { return m_draftKey; }
    void setDraftKey(const QString& key);
    bool compactHeight() const { return m_compactHeight; }
    void setCompactHeight(bool compact);
    //! Shows `attachment`; a different id starts a new copy.
    void setAttachment(const std::optional<Attachment>& attachment);

    bool hasAttachment() const { return m_attachment.has_value(); }
    QString title() const {
        return m_attachment ? FileNames::shown(m_attachment->name) : QString();
    }
    Stage stage() const;
    bool tooLarge() const;
    QString limitText() const;
    QUrl localUrl() const;
    bool hasSource() const { return m_source.has_value(); }
    QString source() const { return m_source.value_or(QString()); }
    bool wideSlides() const;

    //! The text for the source tab: at most 2,000,000 bytes of valid UTF-8, for the source
    //! extensions or a MIME type starting with "text/".
    static std::optional<QString> sourceOf(const Attachment& attachment);

signals:
    void changed();

private:
    void follow();
    QCoro::Task<> prepare(Attachment attachment, std::stop_token stop);
    QString extension() const;

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_draftKey;
    bool m_compactHeight = false;
    std::optional<Attachment> m_attachment;
    std::optional<QString> m_source;
    std::shared_ptr<FileDownload> m_local;
    bool m_failed = false;
    std::stop_source m_stop;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
