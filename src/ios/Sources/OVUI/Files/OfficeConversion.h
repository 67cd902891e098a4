#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <stop_token>

//! One conversion at a time: later ones wait until the running one lets go.
class OfficeConversionTurns : public QObject {
    Q_OBJECT

public:
    bool busy = false;

signals:
    void released();
};

//! Office documents to PDF through LibreOffice, which is optional and never trusted: it runs
//! only inside a bubblewrap sandbox (no network, no other namespaces, read-only system, a fresh
//! profile in a private home, the document bound read-only, one folder to write) in a session
//! of its own without a terminal, one conversion at a time. At its time-out or when the caller
//! stops, the sandbox's whole process group is ended, whatever it started.
class OfficeConversion {
public:
    //! The programs, found on the search path.
    struct Tools {
        QString sandbox;
        QString office;
    };
    //! bubblewrap's "bwrap" and LibreOffice's "soffice".
    static Tools installed();

    explicit OfficeConversion(Tools tools = installed(),
                              std::chrono::milliseconds timeout = std::chrono::seconds(60))
        : m_tools(std::move(tools)), m_timeout(timeout) {}

    //! Both programs are installed.
    bool available() const;
    //! What a person has to install for conversions, in their words; empty when both are there.
    QString missingToolsText() const;
    //! The PDF of `document`, written into a fresh folder "converted" beside it; none when
    //! the tools are missing, the sandbox or the conversion fails, or the time runs out.
    QCoro::Task<std::optional<QString>> toPDF(QString document, std::stop_token stop) const;

    //! The sandbox's command line for one conversion.
    QStringList arguments(const QString& document, const QString& output) const;

private:
    Tools m_tools;
    std::chrono::milliseconds m_timeout;
};
