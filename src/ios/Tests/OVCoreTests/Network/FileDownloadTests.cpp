/*
 * Checks how preview copies and downloads are stored on disk: which names are accepted, how long
 * ones are shortened, who may read the folder and when copies disappear. The tests share the one
 * real preview directory, so those that replace it with a link or change its owner first clear it
 * and leave it usable for the next. Copies are owned by the returned pointer and vanish with it.
 * Downloads come from a LoopbackServer, whose recorded requests show which paths were tried.
 */
#include "FileDownloadTests.h"

#include "LoopbackServer.h"
#include "Network/APIClient.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

AccountSession sessionFor(const LoopbackServer& server) {
    return AccountSession(ServerAddress(server.address() + "/hs"),
                          ServerAddress(server.address() + "/ctl"), "tok", "@me:h");
}

// Gives an empty array if the file can't be opened, so a missing copy fails a comparison with its
// expected, non-empty bytes.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Must run before any test touches a path, so that locations taken from QStandardPaths are its
// test ones and not the user's own.
void FileDownloadTests::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

// The first call of removeStaleCopies in the process clears the whole preview directory; later
// calls do nothing. This test therefore has to make the first call itself, or the leftover folder
// would still be there at the first check.
void FileDownloadTests::staleCopiesGoOncePerProcess() {
    const QString stale = FileDownload::previewDirectory() + "/OLD-COPY";
    QVERIFY(QDir().mkpath(stale));
    QFile file(stale + "/left.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    FileDownload::removeStaleCopies();
    QVERIFY(!QFileInfo::exists(FileDownload::previewDirectory()));
    // A copy made after the start-up clean-up outlives any later call.
    const auto live = FileDownload::previewing("x", "a.txt");
    FileDownload::removeStaleCopies();
    QVERIFY(QFileInfo::exists(live->path()));
}

// The name has to be free before the link can take it. Removal must then delete the link alone and
// not follow it into the folder it points to.
void FileDownloadTests::removingALinkedPreviewFolderKeepsItsTarget() {
    const QString directory = FileDownload::previewDirectory();
    QDir(directory).removeRecursively();
    QTemporaryDir elsewhere;
    QFile kept(elsewhere.filePath("kept.txt"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    QVERIFY(QFile::link(elsewhere.path(), directory));
    FileDownload::removePreviewDirectory();
    // Checked separately because QFileInfo::exists follows links: a link whose target had been
    // deleted would also count as not existing.
    QVERIFY(!QFileInfo(directory).isSymLink());
    QVERIFY(!QFileInfo::exists(directory));
    QVERIFY(QFileInfo::exists(kept.fileName()));
}

// Only the outer folder changes owner, so its owner alone must be enough to stop the removal. Only
// root can give a folder away, hence the skip for other users.
void FileDownloadTests::removingLeavesAFolderOfAnotherOwner() {
    if (::geteuid() != 0)
        QSKIP("making a folder of another owner needs root");
    const QString directory = FileDownload::previewDirectory();
    QDir(directory).removeRecursively();
    QVERIFY(QDir().mkpath(directory + "/theirs"));
    QVERIFY(::chown(QFile::encodeName(directory).constData(), 65534, 65534) == 0);
    FileDownload::removePreviewDirectory();
    QVERIFY(QFileInfo::exists(directory + "/theirs"));
    // Takes the folder back and clears it, so that later tests can create previews there again.
    QVERIFY(::chown(QFile::encodeName(directory).constData(), 0, 0) == 0);
    QDir(directory).removeRecursively();
}

// Two copies with the same file name must not collide, so each gets a folder of its own. Releasing
// one deletes its folder and leaves the other readable.
void FileDownloadTests::copiesLiveInTheirOwnFolders() {
    auto first = FileDownload::previewing("one", "报告 1.txt");
    auto second = FileDownload::previewing("two!", "报告 1.txt");
    QVERIFY(first->path() != second->path());
    QCOMPARE(first->size(), qint64(3));
    QCOMPARE(contents(second->path()), QByteArray("two!"));
    struct stat status {};
    // lstat looks at the entry itself, so a link here would not be hidden behind the mode of its
    // target. Mode 0700 gives access to the owner only.
    QCOMPARE(::lstat(QFile::encodeName(FileDownload::previewDirectory()).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 0777), 0700);
    // Taken before the reset, after which there is no copy left to ask for its path.
    const QString firstFolder = QFileInfo(first->path()).path();
    first.reset();
    QVERIFY(!QFileInfo::exists(firstFolder));
    QCOMPARE(contents(second->path()), QByteArray("two!"));
}

void FileDownloadTests::refusesUnsafeNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("parent folder") << "../a.txt";
    QTest::newRow("absolute path") << "/etc/passwd";
    QTest::newRow("backslash") << "a\\b";
    // Joined from parts because a plain literal would end at the NUL.
    QTest::newRow("NUL") << QString("a") + QChar(u'\0') + "b";
    QTest::newRow("line feed") << "a\nb.txt";
    QTest::newRow("carriage return") << "a\rb.txt";
    // A high surrogate without its low half is not valid UTF-16 and has no proper UTF-8 form for a
    // file name.
    QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) + ".txt";
    // U+202E, the right-to-left override, is dropped from names. What remains here is empty, and
    // in the next row "..", so the check has to judge the name after dropping it.
    QTest::newRow("nothing but an override") << "\u202E";
    QTest::newRow("dot dot behind an override") << "\u202E..";
}

void FileDownloadTests::refusesUnsafeNames() {
    QFETCH(QString, name);
    const QString nameText = "文件名不安全（含有路径、反斜杠或控制字符），无法使用此文件。";
    // Returns the message of an InvalidAddress error, or an empty string for other APIErrors and
    // when nothing is thrown, so neither can match the expected text.
    const auto refusal = [](const auto& make) {
        try {
            make();
        } catch (const APIError& error) {
            return error.kind() == APIError::Kind::InvalidAddress ? error.description() : QString();
        }
        return QString();
    };
    // The number of entries must stay the same, so a refused name may not leave an empty folder
    // behind.
    const int before = QDir(FileDownload::previewDirectory()).count();
    QCOMPARE(refusal([&] { FileDownload::previewing("x", name); }), nameText);
    QCOMPARE(int(QDir(FileDownload::previewDirectory()).count()), before);
    LoopbackServer server;
    APIClient client;
    WorkspaceFile file{name, WorkspaceFile::Personal{"me", {}}, {}, {}, false, {}};
    QCOMPARE(refusal([&] { awaitTask(client.localFile(sessionFor(server), file)); }), nameText);
    QVERIFY(server.requests().isEmpty());
}

// The stored name fits in 255 UTF-8 bytes and keeps its extension where that is possible, while
// the shown name keeps its full length. With 报 at 3 bytes, 83 of them and ".pdf" make 253 bytes;
// one more would make 256.
void FileDownloadTests::longNamesAreShortenedToFit_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    const QString chinese = QString("报").repeated(86) + ".pdf";
    QTest::newRow("86 Chinese characters")
        << chinese << QString("报").repeated(83) + ".pdf" << chinese;
    // Eleven bytes each: a cut inside one would leave half a person.
    const QString coder = "👩‍💻";
    // 22 sequences and ".md" take 242 + 3 = 245 bytes, and a 23rd would bring it to 256. The ten
    // bytes left over stay unused.
    QTest::newRow("emoji sequences")
        << coder.repeated(30) + ".md" << coder.repeated(22) + ".md" << coder.repeated(30) + ".md";
    QTest::newRow("no extension") << QString(300, 'a') << QString(255, 'a') << QString(300, 'a');
    // The extension alone exceeds the limit, so the name is cut at the end like one without an
    // extension: 2 + 253 = 255.
    QTest::newRow("an extension too long to keep")
        << "a." + QString(300, 'b') << "a." + QString(253, 'b') << "a." + QString(300, 'b');
    // The override is removed from both names, because it would make the end read as "exe.pdf" on
    // screen.
    QTest::newRow("an override") << "报告\u202Efdp.exe"
                                 << "报告fdp.exe"
                                 << "报告fdp.exe";
    QTest::newRow("short enough") << "报告 1.txt"
                                  << "报告 1.txt"
                                  << "报告 1.txt";
}

void FileDownloadTests::longNamesAreShortenedToFit() {
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    const auto copy = FileDownload::previewing("bytes", name);
    QCOMPARE(QFileInfo(copy->path()).fileName(), stored);
    QCOMPARE(copy->name(), shown);
    QCOMPARE(contents(copy->path()), QByteArray("bytes"));
    // A download lands under the same name.
    LoopbackServer server;
    server.reply({200, {{"Content-Type", "application/octet-stream"}}, "bytes"});
    APIClient client;
    const WorkspaceFile file{name, WorkspaceFile::Personal{"me", {}}, {}, {}, false, {}};
    const auto downloaded = awaitTask(client.localFile(sessionFor(server), file));
    QCOMPARE(QFileInfo(downloaded->path()).fileName(), stored);
    QCOMPARE(downloaded->name(), shown);
    QCOMPARE(contents(downloaded->path()), QByteArray("bytes"));
}

// 204 and 206 are success codes too, but neither brings a whole file, so they must fail like the
// 404.
void FileDownloadTests::downloadsAcceptOnly200_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("200") << 200;
    QTest::newRow("204") << 204;
    QTest::newRow("206") << 206;
    QTest::newRow("404") << 404;
}

void FileDownloadTests::downloadsAcceptOnly200() {
    QFETCH(int, status);
    LoopbackServer server;
    server.reply({status, {{"Content-Type", "application/octet-stream"}}, "bytes"});
    APIClient client;
    const WorkspaceFile file{
        "out/r.md", WorkspaceFile::Artifact{"t1", QString("a"), {}, {}}, {}, {}, false, {}};
    try {
        const auto copy = awaitTask(client.localFile(sessionFor(server), file));
        QCOMPARE(status, 200);
        QCOMPARE(copy->size(), qint64(5));
        // An artifact's name may contain folders. The full name goes into the query with its slash
        // encoded, and only the last piece names the local copy.
        QCOMPARE(QFileInfo(copy->path()).fileName(), QString("r.md"));
    } catch (const APIError& error) {
        QCOMPARE(error.status(), status);
        // The message is the standard phrase for the status, not the body "bytes".
        QCOMPARE(error.serverText(), standardReasonPhrase(status));
    }
    QCOMPARE(server.requests().first().target,
             QByteArray("/ctl/api/v1/tasks/t1/files?name=out%2Fr.md&team=a"));
}

// The client/v1 media path is tried first, and its 404 leads to the older v3 path for the same
// media id.
void FileDownloadTests::matrixMediaFallsBackToTheOlderPath() {
    LoopbackServer server([](const RecordedRequest& request) {
        if (request.path().startsWith("/hs/_matrix/media/v3/download/"))
            return CannedReply{200, {}, "png!"};
        return CannedReply{404, {}, "{}"};
    });
    APIClient client;
    const WorkspaceFile file{"a.png", WorkspaceFile::Matrix{"mxc://h/m1"}, {}, {}, false, {}};
    const auto copy = awaitTask(client.localFile(sessionFor(server), file));
    QCOMPARE(contents(copy->path()), QByteArray("png!"));
    QCOMPARE(server.requests().at(0).target,
             QByteArray("/hs/_matrix/client/v1/media/download/h/m1"));
    QCOMPARE(server.requests().at(1).target, QByteArray("/hs/_matrix/media/v3/download/h/m1"));
    const WorkspaceFile unsafe{"a.png", WorkspaceFile::Matrix{"mxc://h/.."}, {}, {}, false, {}};
    QVERIFY_THROWS_EXCEPTION(APIError, awaitTask(client.localFile(sessionFor(server), unsafe)));
    // Still two, so the media id ".." was refused before any request was made.
    QCOMPARE(server.requests().size(), 2);
}

// Writing through a link would put the copy in a folder chosen by someone else. Creating a preview
// must fail instead, and the link's target must stay empty.
void FileDownloadTests::refusesALinkedPreviewFolder() {
    const QString directory = FileDownload::previewDirectory();
    QDir(directory).removeRecursively();
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(elsewhere.path(), directory));
    QVERIFY_THROWS_EXCEPTION(FileError, FileDownload::previewing("x", "a.txt"));
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    // Removes the link itself and not its target. Left in place, it would point to nothing once
    // the temporary folder is gone.
    QFile::remove(directory);
}

QTEST_GUILESS_MAIN(FileDownloadTests)
