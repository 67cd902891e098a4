#include "Files/LocalFolderTests.h"

#include "Files/LocalFolder.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void write(const QString& path, qsizetype bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

//! A folder holding "图片10.png", "图片2.png", "图片3.txt" and the folders "b" and "A".
struct Fixture {
    QTemporaryDir root;
    Fixture() {
        write(root.filePath(u"图片10.png"_s), 44);
        write(root.filePath(u"图片2.png"_s), 2'500'000);
        write(root.filePath(u"图片3.txt"_s), 12'300);
        QDir(root.path()).mkdir(u"b"_s);
        QDir(root.path()).mkdir(u"A"_s);
    }
};

constexpr int kWait = 30'000;

//! The folder once read whole.
void waitForRead(const LocalFolder& folder) {
    QTRY_VERIFY_WITH_TIMEOUT(!folder.loading(), kWait);
}

//! Root reads every folder whatever its mode: the tests drop that power, so that a folder's mode
//! means for them what it means for a person.
void dropPermissionOverrides() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[capability / 32].effective &= ~(1u << (capability % 32));
    syscall(SYS_capset, &header, data);
}

QStringList names(const LocalFolder& folder) {
    QStringList listed;
    for (const FolderEntry& entry : folder.entries())
        listed.append(entry.name);
    return listed;
}

} // namespace

// The person's folders are looked up under a home of the test's own, never the real one.
void LocalFolderTests::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    dropPermissionOverrides();
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toUtf8());
}

void LocalFolderTests::foldersComeFirstThenTheFilesThatPass_data() {
    QTest::addColumn<QStringList>("suffixes");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("every file") << QStringList()
                                << QStringList{u"A"_s, u"b"_s, u"图片2.png"_s, u"图片3.txt"_s,
                                               u"图片10.png"_s};
    QTest::newRow("pictures only")
        << QStringList{u"png"_s} << QStringList{u"A"_s, u"b"_s, u"图片2.png"_s, u"图片10.png"_s};
}

void LocalFolderTests::foldersComeFirstThenTheFilesThatPass() {
    QFETCH(QStringList, suffixes);
    Fixture fixture;
    LocalFolder folder;
    QAbstractItemModelTester tester(&folder);
    folder.setSuffixes(suffixes);
    folder.enter(fixture.root.path());
    waitForRead(folder);
    QTEST(names(folder), "listed");
}

void LocalFolderTests::aFileShowsItsSizeAndDay() {
    Fixture fixture;
    LocalFolder folder;
    folder.enter(fixture.root.path());
    waitForRead(folder);
    const QList<FolderEntry> entries = folder.entries();
    const FolderEntry small = entries.last(); // the last in numeric order
    QCOMPARE(small.name, u"图片10.png"_s);
    QVERIFY2(small.detail.startsWith(u"44 字节 · "_s), qPrintable(small.detail));
    QVERIFY(small.detail.contains(u"月"_s));
    QCOMPARE(small.url, QUrl::fromLocalFile(fixture.root.filePath(u"图片10.png"_s)));
    QVERIFY(entries.first().folder);

    // A file is no folder to enter.
    folder.enter(fixture.root.filePath(u"图片3.txt"_s));
    QCOMPARE(folder.path(), QFileInfo(fixture.root.path()).absoluteFilePath());
}

void LocalFolderTests::upStopsAtTheRoot() {
    Fixture fixture;
    LocalFolder folder;
    folder.enter(fixture.root.filePath(u"A"_s));
    QCOMPARE(folder.title(), u"A"_s);
    QVERIFY(folder.canGoUp());
    folder.up();
    QCOMPARE(folder.path(), QFileInfo(fixture.root.path()).absoluteFilePath());
    folder.enter(u"/"_s);
    QVERIFY(!folder.canGoUp());
    QCOMPARE(folder.title(), u"/"_s);
    folder.up();
    QCOMPARE(folder.path(), u"/"_s);
}

void LocalFolderTests::startsInThePersonsFolder_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("location");
    QTest::newRow("documents") << "documents" << int(QStandardPaths::DocumentsLocation);
    QTest::newRow("photos") << "pictures" << int(QStandardPaths::PicturesLocation);
}

void LocalFolderTests::startsInThePersonsFolder() {
    QFETCH(QString, place);
    QFETCH(int, location);
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::StandardLocation(location));
    QVERIFY(expected.startsWith(QDir::homePath()));
    QVERIFY(QDir().mkpath(expected));
    LocalFolder folder;
    folder.start(place);
    QCOMPARE(folder.path(), QFileInfo(expected).absoluteFilePath());
    // Without that folder the dialog opens at home.
    QVERIFY(QDir(expected).removeRecursively());
    folder.start(place);
    QCOMPARE(folder.path(), QFileInfo(QDir::homePath()).absoluteFilePath());
}

void LocalFolderTests::aSavedNameStaysInTheFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saved");
    QTest::newRow("a plain name") << "原图.png"
                                  << "原图.png";
    QTest::newRow("a path keeps its last part") << "../../etc/原图.png"
                                                << "原图.png";
    QTest::newRow("blanks around it") << "  原图.png "
                                      << "原图.png";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only a parent") << ".."
                                   << "";
}

void LocalFolderTests::aSavedNameStaysInTheFolder() {
    QFETCH(QString, name);
    QFETCH(QString, saved);
    Fixture fixture;
    LocalFolder folder;
    folder.enter(fixture.root.path());
    const QUrl url = folder.saveURL(name);
    QCOMPARE(url.isEmpty(), saved.isEmpty());
    if (!saved.isEmpty())
        QCOMPARE(url, QUrl::fromLocalFile(QDir(folder.path()).filePath(saved)));
}

void LocalFolderTests::aLargeFolderArrivesInOrderOffTheMainThread() {
    QTemporaryDir root;
    constexpr int kFiles = 5000;
    for (int at = 0; at < kFiles; ++at)
        write(root.filePath(u"文件%1.txt"_s.arg(at)), 1);
    QDir(root.path()).mkdir(u"文件夹"_s);
    LocalFolder folder;
    QAbstractItemModelTester tester(&folder);
    QSignalSpy inserted(&folder, &QAbstractItemModel::rowsInserted);
    folder.enter(root.path());
    // Entering only starts the read: nothing is listed on the main thread.
    QVERIFY(folder.loading());
    QCOMPARE(folder.rowCount(), 0);
    QCOMPARE(folder.notice(), QString());
    waitForRead(folder);
    // Rows come in batches, each after the last.
    QVERIFY(inserted.count() > 1);
    int next = 0;
    for (const QList<QVariant>& batch : inserted) {
        QCOMPARE(batch.at(1).toInt(), next);
        next = batch.at(2).toInt() + 1;
    }
    QCOMPARE(folder.rowCount(), kFiles + 1);
    const QStringList listed = names(folder);
    QCOMPARE(listed.first(), u"文件夹"_s);
    QCOMPARE(listed.at(1), u"文件0.txt"_s);
    QCOMPARE(listed.at(10), u"文件9.txt"_s);
    QCOMPARE(listed.at(11), u"文件10.txt"_s);
    QCOMPARE(listed.last(), u"文件%1.txt"_s.arg(kFiles - 1));
    QCOMPARE(folder.data(folder.index(1), LocalFolder::NameRole).toString(), u"文件0.txt"_s);
}

void LocalFolderTests::aNameThatIsNotUTF8IsListedButDoesNotOpen() {
    QTemporaryDir root;
    const QByteArray raw = QFile::encodeName(root.path()) + "/caf\xe9.txt";
    const int made = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(made >= 0);
    ::close(made);
    write(root.filePath(u"好.txt"_s), 3);
    LocalFolder folder;
    folder.enter(root.path());
    waitForRead(folder);
    QCOMPARE(folder.rowCount(), 2);
    const auto unreadable = std::find_if(folder.entries().cbegin(), folder.entries().cend(),
                                         [](const FolderEntry& entry) { return !entry.openable; });
    QVERIFY(unreadable != folder.entries().cend());
    QVERIFY(unreadable->name.startsWith(u"caf"_s));
    QCOMPARE(unreadable->detail, u"名称含有无法识别的字符，无法打开"_s);
    QVERIFY(unreadable->url.isEmpty());
    QVERIFY(unreadable->path.isEmpty());
}

void LocalFolderTests::aReorderingNameIsShownWithoutItsControls() {
    QTemporaryDir root;
    const QString name = u"\u202Etxt.exe"_s;
    write(root.filePath(name), 3);
    LocalFolder folder;
    folder.enter(root.path());
    waitForRead(folder);
    QCOMPARE(names(folder), QStringList{u"txt.exe"_s});
    // The file itself is still the one opened.
    QCOMPARE(folder.entries().first().url, QUrl::fromLocalFile(root.filePath(name)));
}

void LocalFolderTests::aFolderThatCannotBeListedOrSearchedSaysSo_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("no permission") << 0;
    QTest::newRow("listed but not searched") << 0600;
}

void LocalFolderTests::aFolderThatCannotBeListedOrSearchedSaysSo() {
    QFETCH(int, mode);
    QTemporaryDir root;
    const QString closed = root.filePath(u"closed"_s);
    QVERIFY(QDir().mkdir(closed));
    write(closed + u"/a.txt"_s, 3);
    QVERIFY(::chmod(QFile::encodeName(closed).constData(), mode_t(mode)) == 0);
    LocalFolder folder;
    folder.enter(closed);
    waitForRead(folder);
    ::chmod(QFile::encodeName(closed).constData(), 0700);
    QCOMPARE(folder.rowCount(), 0);
    QCOMPARE(folder.notice(), u"无法读取此文件夹"_s);
    // An empty folder says what it is instead.
    QVERIFY(QDir().mkdir(root.filePath(u"empty"_s)));
    folder.enter(root.filePath(u"empty"_s));
    waitForRead(folder);
    QCOMPARE(folder.notice(), u"此文件夹为空"_s);
}

QTEST_GUILESS_MAIN(LocalFolderTests)
