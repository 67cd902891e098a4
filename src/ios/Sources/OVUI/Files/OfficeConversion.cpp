#include "Files/OfficeConversion.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

OfficeConversionTurns& turns() {
    static OfficeConversionTurns shared;
    return shared;
}

} // namespace

OfficeConversion::Tools OfficeConversion::installed() {
    return {QStringLiteral("bwrap"), QStringLiteral("soffice")};
}

bool OfficeConversion::available() const {
    return !QStandardPaths::findExecutable(m_tools.sandbox).isEmpty() &&
           !QStandardPaths::findExecutable(m_tools.office).isEmpty();
}

QStringList OfficeConversion::arguments(const QString& document, const QString& output) const {
    const QString inside = QStringLiteral("/input/") + QFileInfo(document).fileName();
    return {"--unshare-all", "--die-with-parent",
            "--new-session", "--ro-bind",
            "/usr",          "/usr",
            "--ro-bind",     "/etc",
            "/etc",          "--symlink",
            "usr/lib",       "/lib",
            "--symlink",     "usr/lib64",
            "/lib64",        "--symlink",
            "usr/bin",       "/bin",
            "--proc",        "/proc",
            "--dev",         "/dev",
            "--tmpfs",       "/tmp",
            "--tmpfs",       "/home",
            "--setenv",      "HOME",
            "/home/office",  "--ro-bind",
            document,        inside,
            "--bind",        output,
            "/output",       "--chdir",
            "/tmp",          m_tools.office,
            "--headless",    "--norestore",
            "--nologo",      "--nodefault",
            "--nolockcheck", "-env:UserInstallation=file:///tmp/profile",
            "--convert-to",  "pdf",
            "--outdir",      "/output",
            inside};
}

QCoro::Task<std::optional<QString>> OfficeConversion::toPDF(QString document,
                                                            std::stop_token stop) const {
    if (!available())
        co_return std::nullopt;
    OfficeConversionTurns& queue = turns();
    while (queue.busy) {
        co_await qCoro(&queue, &OfficeConversionTurns::released);
        if (stop.stop_requested())
            co_return std::nullopt;
    }
    queue.busy = true;
    const QString output = QFileInfo(document).path() + QStringLiteral("/converted");
    QDir(output).removeRecursively();
    std::optional<QString> result;
    if (QDir().mkdir(output)) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &process, &QProcess::kill);
        const std::stop_callback cancel(stop, [&process] { process.kill(); });
        process.start(QStandardPaths::findExecutable(m_tools.sandbox), arguments(document, output));
        deadline.start(m_timeout);
        if (co_await qCoro(process).waitForStarted(-1))
            co_await qCoro(process).waitForFinished(-1);
        const bool inTime = deadline.isActive();
        const QString pdf =
            output + QLatin1Char('/') + QFileInfo(document).completeBaseName() + ".pdf";
        if (inTime && !stop.stop_requested() && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0 && QFileInfo(pdf).isFile())
            result = pdf;
    }
    queue.busy = false;
    emit queue.released();
    co_return result;
}
