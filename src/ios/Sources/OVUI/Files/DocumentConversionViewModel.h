#pragma once

#include "Files/OfficeConversion.h"
#include "Network/FileDownload.h"
#include "Store/RunningTasks.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <stop_token>

//! An office document or presentation shown as the PDF a sandboxed conversion makes of it. A
//! presentation that does not convert gets one more try through its compatibility copy; the
//! original stays what is downloaded and shared.
class DocumentConversionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY changed)
    //! A presentation: a failed conversion tries the compatibility copy once.
    Q_PROPERTY(bool slides READ slides WRITE setSlides NOTIFY changed)
    Q_PROPERTY(bool converting READ converting NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QUrl pdfUrl READ pdfUrl NOTIFY changed)
    Q_PROPERTY(bool converted READ converted NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)

public:
    explicit DocumentConversionViewModel(QObject* parent = nullptr);
    ~DocumentConversionViewModel() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    bool slides() const { return m_slides; }
    void setSlides(bool slides);
    bool converting() const { return m_converting; }
    QString progressText() const;
    QUrl pdfUrl() const { return m_pdf; }
    bool converted() const { return !m_pdf.isEmpty(); }
    QString note() const;
    QString failureText() const { return m_failure; }

    //! For tests: the conversion to use instead of the installed tools.
    void setConversion(OfficeConversion conversion) { m_conversion = std::move(conversion); }

signals:
    void changed();

private:
    void start();
    QCoro::Task<> run(QString path, std::stop_token stop);

    OfficeConversion m_conversion;
    QUrl m_url;
    bool m_slides = false;
    bool m_converting = false;
    bool m_repairing = false;
    QString m_failure;
    QUrl m_pdf;
    std::shared_ptr<FileDownload> m_copy;
    std::stop_source m_stop;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
