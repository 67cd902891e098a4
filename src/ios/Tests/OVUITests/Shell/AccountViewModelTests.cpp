/*
 * Checks the account rows and the clearing of the message cache, partly through AccountViewModel
 * and partly on the store itself. Each test builds a TestStore, with or without a session and a
 * cache, and the model follows that store's signals. Clearing runs asynchronously: model tests
 * wait for its result with QTRY macros, while store tests await the task and so see its exception.
 * CacheFolder supplies real files and makes deletion fail on demand; it is declared before the
 * store, so it outlives it.
 */
#include "AccountViewModelTests.h"

#include "Shell/AccountViewModel.h"
#include "Support/StoreSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("@zhangwei:orvanta.local");
const QString kRoom = QStringLiteral("!manager-zhangwei:orvanta.local");
const QString kCleared = QStringLiteral("消息缓存已清除");
const QString kFailed = QStringLiteral("清除失败，请重试");

//! A cache root inside a temporary folder that can be made undeletable: its parent then becomes a
//! symbolic link to itself, so every path below it fails with ELOOP, even for root.
class CacheFolder {
public:
    // Makes only the parent; the cache root below it does not exist yet.
    CacheFolder() { QDir(m_folder.path()).mkdir(QStringLiteral("parent")); }
    QString root() const { return m_folder.filePath(QStringLiteral("parent/RoomMessages")); }
    // Switching in either direction discards everything below the parent. A QVERIFY that fails in
    // here marks the test as failed but returns only from this helper.
    void setBroken(bool broken) {
        const QString parent = m_folder.filePath(QStringLiteral("parent"));
        // Both removals are needed, as the parent may be a link or a real folder. QDir sees a link
        // to itself as a folder that does not exist and would leave it in place, and then neither
        // symlink() nor mkpath() could succeed.
        QFile::remove(parent);
        QDir(parent).removeRecursively();
        // The relative target is resolved in the link's own folder, so "parent" names the link
        // itself.
        if (broken)
            QVERIFY(::symlink("parent", QFile::encodeName(parent).constData()) == 0);
        else
            QVERIFY(QDir().mkpath(parent));
    }
    //! A history file as an earlier launch left it.
    void leaveHistory(const QUuid& account) {
        // The account's folder is its UUID in upper case without braces.
        const QString folder = root() + '/' + account.toString(QUuid::WithoutBraces).toUpper();
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/history"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    // Counts below the whole temporary folder, hidden files included, so a file moved out of the
    // cache root instead of being deleted would still be found.
    int files() const {
        int count = 0;
        QDirIterator found(m_folder.path(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (found.hasNext()) {
            found.next();
            ++count;
        }
        return count;
    }

private:
    QTemporaryDir m_folder;
};

// Gives the store one room and a sync position, so that a test can tell whether clearing removes
// both.
void fillRooms(AppStore& store) {
    store.changeMatrix([](MatrixState& matrix) {
        matrix.rooms.insert(kRoom, ChatRoom(kRoom, QStringLiteral("张伟的助手")));
        matrix.nextBatch = QStringLiteral("s1");
    });
}

} // namespace

// Until a profile arrives the name row shows a placeholder; the change signal is what lets a view
// replace it.
void AccountViewModelTests::nameRowWaitsForTheProfile() {
    TestStore store(sessionFor(kUser));
    AccountViewModel model;
    model.setStore(store.store.get());
    QCOMPARE(model.name(), QStringLiteral("同步中"));
    QSignalSpy changes(&model, &AccountViewModel::changed);
    store->setProfile(Profile{QStringLiteral("张伟"), 2, std::nullopt});
    QVERIFY(changes.count() > 0);
    QCOMPARE(model.name(), QStringLiteral("张伟"));
}

// Without a session the name keeps its placeholder while the other rows are empty strings.
void AccountViewModelTests::rowsAreEmptyWithoutASession() {
    TestStore store(std::nullopt);
    AccountViewModel model;
    model.setStore(store.store.get());
    QCOMPARE(model.name(), QStringLiteral("同步中"));
    QCOMPARE(model.userID(), QString());
    QCOMPARE(model.matrixAddress(), QString());
    QCOMPARE(model.controllerAddress(), QString());
    QVERIFY(!model.cacheResultVisible());
}

void AccountViewModelTests::rowsShowTheSessionsAddresses() {
    TestStore store(AccountSession(ServerAddress(QStringLiteral("https://matrix.example.com")),
                                   ServerAddress(QStringLiteral("https://orvanta.example.com/ov")),
                                   QStringLiteral("token"), kUser));
    AccountViewModel model;
    model.setStore(store.store.get());
    QCOMPARE(model.userID(), kUser);
    QCOMPARE(model.matrixAddress(), QStringLiteral("https://matrix.example.com"));
    // The path "/ov" is part of the address and must stay in the row.
    QCOMPARE(model.controllerAddress(), QStringLiteral("https://orvanta.example.com/ov"));
    // Signing out empties them in place.
    QSignalSpy changes(&model, &AccountViewModel::changed);
    // The model keeps the same store throughout, so the rows can only empty by following the
    // store's own change.
    awaitTask(store->logout());
    QVERIFY(changes.count() > 0);
    QCOMPARE(model.userID(), QString());
    QCOMPARE(model.matrixAddress(), QString());
}

void AccountViewModelTests::clearingShowsItsOutcome_data() {
    QTest::addColumn<bool>("withCache");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<QString>("result");
    QTest::newRow("deleted") << true << false << kCleared;
    QTest::newRow("deletion fails") << true << true << kFailed;
    // With no cache there is nothing to delete, which counts as success rather than failure.
    QTest::newRow("no cache kept") << false << false << kCleared;
}

void AccountViewModelTests::clearingShowsItsOutcome() {
    QFETCH(bool, withCache);
    QFETCH(bool, broken);
    CacheFolder folder;
    folder.setBroken(broken);
    TestStore store(sessionFor(kUser),
                    withCache ? std::make_unique<MessageCache>(folder.root()) : nullptr);
    AccountViewModel model;
    model.setStore(store.store.get());
    model.clearMessageCache();
    // clearMessageCache() returns before the outcome is known, so the test keeps the event loop
    // running until a result shows.
    QTRY_VERIFY(model.cacheResultVisible());
    QTEST(model.cacheResult(), "result");
}

void AccountViewModelTests::laterClearingOverwritesTheResult_data() {
    QTest::addColumn<bool>("firstBroken");
    QTest::addColumn<bool>("secondBroken");
    QTest::newRow("failure, then success") << true << false;
    QTest::newRow("success, then failure") << false << true;
}

void AccountViewModelTests::laterClearingOverwritesTheResult() {
    QFETCH(bool, firstBroken);
    QFETCH(bool, secondBroken);
    CacheFolder folder;
    folder.setBroken(firstBroken);
    TestStore store(sessionFor(kUser), std::make_unique<MessageCache>(folder.root()));
    AccountViewModel model;
    model.setStore(store.store.get());
    model.clearMessageCache();
    QTRY_VERIFY(model.cacheResultVisible());
    QCOMPARE(model.cacheResult(), firstBroken ? kFailed : kCleared);
    folder.setBroken(secondBroken);
    // The first result is still visible, so visibility can't announce the second one. The spy is
    // set up after the first result and counts only what the second clearing emits.
    QSignalSpy results(&model, &AccountViewModel::cacheResultChanged);
    model.clearMessageCache();
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(model.cacheResult(), secondBroken ? kFailed : kCleared);
}

void AccountViewModelTests::clearingEmptiesTheCacheAndTheRooms() {
    CacheFolder folder;
    folder.setBroken(false);
    // The session is kept in a variable because the history folder and the store must use the same
    // account id.
    const AccountSession session = sessionFor(kUser);
    folder.leaveHistory(session.id());
    TestStore store(session, std::make_unique<MessageCache>(folder.root()));
    fillRooms(*store.store);
    store->scheduleHistory(kRoom);
    QVERIFY(store->isHistoryPending(kRoom));
    // The retry id is noted beforehand, since only the fact that it changes can be checked.
    const QUuid retry = store->syncRetry();
    QSignalSpy rooms(store.store.get(), &AppStore::matrixChanged);

    awaitTask(store->clearMessageCache());
    QCOMPARE(folder.files(), 0);
    QVERIFY(!QFileInfo::exists(folder.root()));
    QVERIFY(store->matrix().rooms.isEmpty());
    // The sync position must go with the rooms: a Matrix sync from a kept position would return
    // only later events and not the rooms just dropped.
    QVERIFY(!store->matrix().nextBatch);
    // Rooms and position disappear in a single change, so no observer sees one without the other.
    QCOMPARE(rooms.count(), 1);
    QVERIFY(!store->isHistoryPending(kRoom));
    QVERIFY(store->syncRetry() != retry);
    // The sign-in stays.
    QCOMPARE(store->session()->id(), session.id());
}

// A failed deletion is reported by an exception, yet the rooms in memory are emptied, the retry id
// changes and the account stays signed in.
void AccountViewModelTests::failedClearingStillEmptiesTheRooms() {
    CacheFolder folder;
    folder.setBroken(true);
    TestStore store(sessionFor(kUser), std::make_unique<MessageCache>(folder.root()));
    fillRooms(*store.store);
    const QUuid retry = store->syncRetry();
    bool thrown = false;
    try {
        awaitTask(store->clearMessageCache());
    } catch (const std::filesystem::filesystem_error& error) {
        // This is the standard name for ELOOP. Checking the code makes sure that deletion failed
        // because of the looping link and not for some other reason.
        thrown = error.code() == std::errc::too_many_symbolic_link_levels;
    }
    QVERIFY(thrown);
    QVERIFY(store->matrix().rooms.isEmpty());
    QVERIFY(store->syncRetry() != retry);
    QVERIFY(store->signedIn());
}

// Closing the sheet must not cancel the deletion, nor may the late result reach the destroyed
// model. The store lives on, and the wait runs the event loop until the history file is gone.
void AccountViewModelTests::resultArrivesAfterTheSheetWent() {
    CacheFolder folder;
    folder.setBroken(false);
    const AccountSession session = sessionFor(kUser);
    folder.leaveHistory(session.id());
    TestStore store(session, std::make_unique<MessageCache>(folder.root()));
    auto model = std::make_unique<AccountViewModel>();
    model->setStore(store.store.get());
    model->clearMessageCache();
    model.reset();
    QTRY_COMPARE(folder.files(), 0);
}

QTEST_GUILESS_MAIN(AccountViewModelTests)
