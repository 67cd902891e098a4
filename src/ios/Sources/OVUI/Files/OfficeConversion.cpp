/*
 * Converts an office document to PDF by running one sandboxed child process at a time. toPDF()
 * waits for its turn on a shared queue object, clears the output folder, starts the command line
 * from arguments() and waits for the process to end. A timer and a stop callback both kill the
 * process group, which makes the wait return. The PDF counts only after a normal, timely exit, and
 * the turn is handed on before the result is returned.
 */
#include "Files/OfficeConversion.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

namespace {

// One object for the whole program: conversions started from different OfficeConversion objects
// share the same queue.
OfficeConversionTurns& turns() {
    static OfficeConversionTurns shared;
    return shared;
}

bool onSearchPath(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

//! The sandbox starts a session of its own: no terminal to write into, and one process group
//! that holds everything it starts, so that ending the group ends them all.
void startInItsOwnSession(QProcess& process) {
    process.setChildProcessModifier([] { ::setsid(); });
}

//! Only while the process runs: once it is reaped its id may belong to another process.
void endProcessGroup(const QProcess& process) {
    // A negative id addresses the process group. It equals the child's process id because setsid()
    // made the child its group's leader. Without the test for a positive id, an id of 0 would
    // signal the caller's own group.
    if (process.state() != QProcess::NotRunning && process.processId() > 0)
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
}

} // namespace

OfficeConversion::Tools OfficeConversion::installed() {
    return {QStringLiteral("bwrap"), QStringLiteral("soffice")};
}

bool OfficeConversion::available() const {
    return onSearchPath(m_tools.sandbox) && onSearchPath(m_tools.office);
}

QString OfficeConversion::missingToolsText() const {
    QStringList tools;
    QStringList packages;
    if (!onSearchPath(m_tools.office)) {
        tools << QStringLiteral("LibreOffice");
        packages << QStringLiteral("libreoffice-writer-nogui")
                 << QStringLiteral("libreoffice-calc-nogui")
                 << QStringLiteral("libreoffice-impress-nogui");
    }
    if (!onSearchPath(m_tools.sandbox)) {
        tools << QStringLiteral("bubblewrap");
        packages << QStringLiteral("bubblewrap");
    }
    if (tools.isEmpty())
        return {};
    // Each missing tool adds at least one package, so the list is not empty here. With the sandbox
    // alone missing, takeLast() empties it and the text names just that package; with LibreOffice
    // alone missing, two names are joined by "、" and the third follows " 和 ".
    const QString last = packages.takeLast();
    const QString listed =
        packages.isEmpty() ? last : packages.join(u'、') + QStringLiteral(" 和 ") + last;
    return QStringLiteral("预览此格式需要 ") + tools.join(QStringLiteral(" 和 ")) +
           QStringLiteral("，请安装 Debian 软件包 ") + listed + QStringLiteral("。");
}

QStringList OfficeConversion::arguments(const QString& document, const QString& output) const {
    // Keeps the document's own file name inside the sandbox, because toPDF() derives the PDF's
    // name from it.
    const QString inside = QStringLiteral("/input/") + QFileInfo(document).fileName();
    // No --new-session: it would move the sandbox's processes out of the group that is ended.
    // The session of its own is made before bwrap starts (startInItsOwnSession).
    const QStringList confinement{"--unshare-all", "--die-with-parent",
                                  "--ro-bind",     "/usr",
                                  "/usr",          "--ro-bind",
                                  "/etc",          "/etc",
                                  "--symlink",     "usr/lib",
                                  "/lib",          "--symlink",
                                  "usr/lib64",     "/lib64",
                                  "--symlink",     "usr/bin",
                                  "/bin",          "--proc",
                                  "/proc",         "--dev",
                                  "/dev",          "--tmpfs",
                                  "/tmp",          "--tmpfs",
                                  "/home",         "--setenv",
                                  "HOME",          "/home/office"};
    const QStringList files{"--ro-bind", document,  inside,    "--bind",
                            output,      "/output", "--chdir", "/tmp"};
    const QString freshProfile = QStringLiteral("-env:UserInstallation=file:///tmp/profile");
    const QStringList office{m_tools.office, "--headless",    "--norestore", "--nologo",
                             "--nodefault",  "--nolockcheck", freshProfile,  "--convert-to",
                             "pdf",          "--outdir",      "/output",     inside};
    // bwrap reads its own options up to the first word that is not one, and that word is the
    // program to run, so the office command has to come last.
    return confinement + files + office;
}

QCoro::Task<std::optional<QString>> OfficeConversion::toPDF(QString document,
                                                            std::stop_token stop) const {
    if (!available())
        co_return std::nullopt;
    OfficeConversionTurns& queue = turns();
    // One release can wake several waiters and the first takes the turn, so the others must test
    // again. Nothing is awaited between leaving the loop and setting busy.
    while (queue.busy) {
        co_await qCoro(&queue, &OfficeConversionTurns::released);
        if (stop.stop_requested())
            co_return std::nullopt;
    }
    queue.busy = true;
    const QString output = QFileInfo(document).path() + QStringLiteral("/converted");
    // A PDF left by an earlier run must not pass for this one's result, and mkdir() below fails on
    // a folder that exists.
    QDir(output).removeRecursively();
    std::optional<QString> result;
    if (QDir().mkdir(output)) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &process,
                         [&process] { endProcessGroup(process); });
        const std::stop_callback cancel(stop, [&process] { endProcessGroup(process); });
        startInItsOwnSession(process);
        process.start(QStandardPaths::findExecutable(m_tools.sandbox), arguments(document, output));
        deadline.start(m_timeout);
        // -1 switches off the time limit of the wait itself; the deadline timer ends an overlong
        // run by killing the group.
        if (co_await qCoro(process).waitForStarted(-1))
            co_await qCoro(process).waitForFinished(-1);
        // A single-shot timer is inactive once it has fired, so an active one means the process
        // ended before the limit.
        const bool inTime = deadline.isActive();
        // completeBaseName() drops the last suffix alone: "a.b.docx" is expected as "a.b.pdf".
        const QString pdf =
            output + QLatin1Char('/') + QFileInfo(document).completeBaseName() + ".pdf";
        if (inTime && !stop.stop_requested() && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0 && QFileInfo(pdf).isFile())
            result = pdf;
    }
    // Cleared before the signal, since a waiter woken by it would otherwise still find the queue
    // busy and wait again.
    queue.busy = false;
    emit queue.released();
    co_return result;
}
