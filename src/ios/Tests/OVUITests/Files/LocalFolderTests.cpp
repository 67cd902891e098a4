#include "Files/LocalFolderTests.h"

#include "Files/LocalFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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
    folder.setSuffixes(suffixes);
    folder.enter(fixture.root.path());
    QTEST(names(folder), "listed");
}

void LocalFolderTests::aFileShowsItsSizeAndDay() {
    Fixture fixture;
    LocalFolder folder;
    folder.enter(fixture.root.path());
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

QTEST_GUILESS_MAIN(LocalFolderTests)
