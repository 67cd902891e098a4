/*
 * Opens files in a preview model against a signed-in test deployment and follows each from loading
 * to a local copy, or to the limit, retry or refused stage. The model needs both a file and a
 * store; it then decides at once whether to download, wait for the person or refuse. The copy on
 * disk lives as long as the model, and saving elsewhere leaves it alone. Saves into a file area
 * start from the copy stage, and a team save also needs a dashboard sign-in.
 */
#include "FilePreviewIntegrationTests.h"

#include "Files/FilePreviewViewModel.h"
#include "Support/StoreSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

using Stage = FilePreviewViewModel::Stage;

// The size is the declared one and need not match the bytes on the server. Without it the model
// cannot know before the download whether the file is above its limit.
BrowserFile attachment(const QString& name, const QString& uri,
                       std::optional<qint64> size = std::nullopt) {
    WorkspaceFile file{name,        WorkspaceFile::Matrix{uri}, std::nullopt, std::nullopt, false,
                       std::nullopt};
    file.size = size;
    return BrowserFile::workspace(file);
}

struct SignedIn {
    TestDeployment deployment;
    TestStore store{std::nullopt};
    // QVERIFY can stand in a constructor because its early return carries no value.
    SignedIn() { QVERIFY(signInAs(*store.store, deployment, "zhangwei")); }

    // Stores the bytes in the deployment and returns the address that attachment() takes as its
    // uri, for tests that need a file of an exact size.
    QString uploaded(const QString& name, const QByteArray& bytes) {
        return awaitTask(
            store->api().upload(*store->session(), name, bytes, "application/octet-stream"));
    }
};

std::unique_ptr<FilePreviewViewModel> preview(AppStore* store, const BrowserFile& file) {
    auto model = std::make_unique<FilePreviewViewModel>();
    // The file goes in before the store, so the model can judge it as soon as the store arrives.
    // Callers rely on this when they read Loading, Limit or Refused right after this helper,
    // without waiting.
    model->setFile(file);
    model->setStore(store);
    return model;
}

} // namespace

void FilePreviewIntegrationTests::aChatAttachmentDownloadsIntoACopyWithItsText() {
    SignedIn account;
    auto model = preview(account.store.store.get(),
                         attachment("发布说明.md", "mxc://orvanta.local/release-notes", 138));
    QCOMPARE(model->stage(), Stage::Loading);
    QCOMPARE(model->loadingText(), QStringLiteral("正在加载…"));
    QTRY_COMPARE(model->stage(), Stage::Copy);
    QVERIFY(model->hasSource());
    QVERIFY(model->source().startsWith(QStringLiteral("# 登录页发布说明")));
    QVERIFY(!model->overLimit());
    QCOMPARE(model->title(), QStringLiteral("发布说明.md"));
    QCOMPARE(model->originText(), QStringLiteral("会话附件"));
    // The text repeats the declared size of 138 given above.
    QCOMPARE(model->sizeText(), QStringLiteral("138 字节"));
    QVERIFY(!model->storedNameShown());
    QVERIFY(model->localPath().startsWith(FileDownload::previewDirectory()));
    // The copy keeps the file's own name as the last part of its path.
    QVERIFY(model->localPath().endsWith(QStringLiteral("/发布说明.md")));

    // A PDF is no source file: its copy goes to the viewer without text.
    auto pdf = preview(account.store.store.get(),
                       attachment("登录页视觉稿.pdf", "mxc://orvanta.local/design-pdf"));
    QTRY_COMPARE(pdf->stage(), Stage::Copy);
    QVERIFY(!pdf->hasSource());
    // The copy is read from disk to show that the PDF's bytes arrived, since the model has no text
    // to compare.
    QFile copy(pdf->localPath());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll().startsWith("%PDF-1.4"));
}

void FilePreviewIntegrationTests::aCopyGoesWithItsPage() {
    SignedIn account;
    auto model = preview(account.store.store.get(),
                         attachment("发布说明.md", "mxc://orvanta.local/release-notes"));
    QTRY_COMPARE(model->stage(), Stage::Copy);
    // The path is taken now because the model that knows it is gone by the last check.
    const QString path = model->localPath();
    QVERIFY(QFile::exists(path));
    // Saving elsewhere copies the original; the preview copy stays for the page.
    QTemporaryDir folder;
    QVERIFY(model->saveCopy(QUrl::fromLocalFile(folder.filePath("saved.md"))));
    QFile saved(folder.filePath("saved.md"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().startsWith("# 登录页发布说明"));
    QVERIFY(QFile::exists(path));
    // Destroying the model is all it takes to remove the copy; no close or cleanup call comes
    // before it.
    model.reset();
    QVERIFY(!QFile::exists(path));
}

void FilePreviewIntegrationTests::sourceTextStopsAtItsLimit_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("source");
    QTest::addColumn<QString>("state");
    // The limit is inclusive: 2'000'000 bytes still give source text, one more byte does not.
    QTest::newRow("at the limit") << qint64(2'000'000) << true << "";
    QTest::newRow("one byte over") << qint64(2'000'001) << false << "文件较大，已关闭源码模式。";
    QTest::newRow("three million") << qint64(3'000'000) << false << "文件较大，已关闭源码模式。";
}

void FilePreviewIntegrationTests::sourceTextStopsAtItsLimit() {
    QFETCH(qint64, size);
    QFETCH(bool, source);
    QFETCH(QString, state);
    SignedIn account;
    // Blanks between two brackets make an empty JSON array of exactly the wanted size, so the
    // content is valid and size alone decides.
    QByteArray bytes(size, ' ');
    bytes[0] = '[';
    bytes[size - 1] = ']';
    const QString uri = account.uploaded("big.json", bytes);
    auto model = preview(account.store.store.get(), attachment("big.json", uri, size));
    QTRY_COMPARE(model->stage(), Stage::Copy);
    QCOMPARE(model->hasSource(), source);
    QCOMPARE(model->stateText(), state);
    // The limit for source text is separate from the preview limit: at three million bytes the
    // text is off, but the file still counts as previewable.
    QVERIFY(!model->overLimit());
}

void FilePreviewIntegrationTests::aFileAboveItsLimitWaitsForDownloadOriginal() {
    SignedIn account;
    // 5 MiB are 5 * 1024 * 1024 = 5'242'880 bytes, so this is the smallest size above the limit.
    const qint64 over = 5'242'881;
    const QString uri = account.uploaded("大.txt", QByteArray(over, 'x'));
    // Declared above the limit: nothing is downloaded until the person asks.
    auto model = preview(account.store.store.get(), attachment("大.txt", uri, over));
    QCOMPARE(model->stage(), Stage::Limit);
    QCOMPARE(model->limitText(), QStringLiteral("文件超过 5 MiB 预览上限"));
    QVERIFY(model->localPath().isEmpty());
    // Asking for the original lifts the bar on the download only. The copy is still marked as
    // above the limit and gets no source text.
    model->downloadOriginal();
    QCOMPARE(model->loadingText(), QStringLiteral("正在下载原件…"));
    QTRY_COMPARE(model->stage(), Stage::Copy);
    QVERIFY(model->overLimit());
    QVERIFY(!model->hasSource());

    // Declared smaller than it is: the copy turns out above the limit without asking.
    auto undeclared = preview(account.store.store.get(), attachment("大.txt", uri));
    // With no declared size there is nothing to hold against the limit, so the download starts at
    // once.
    QCOMPARE(undeclared->stage(), Stage::Loading);
    QTRY_COMPARE(undeclared->stage(), Stage::Copy);
    QVERIFY(undeclared->overLimit());
}

void FilePreviewIntegrationTests::aMissingFileOffersRetry() {
    SignedIn account;
    auto model =
        preview(account.store.store.get(), attachment("无.md", "mxc://orvanta.local/missing"));
    QTRY_COMPARE(model->stage(), Stage::Retry);
    QCOMPARE(model->failureText(), QStringLiteral("文件不存在或当前账号不可见。"));
    // The spy starts after the first failure, so the signals it counts come from the retry: at
    // least one for the return to Loading and one for the second failure.
    QSignalSpy changed(model.get(), &FilePreviewViewModel::changed);
    model->retry();
    QCOMPARE(model->stage(), Stage::Loading);
    QTRY_COMPARE(model->stage(), Stage::Retry);
    QVERIFY(changed.count() >= 2);
}

void FilePreviewIntegrationTests::aTeamFileOutsideThePersonsTeamsIsRefusedWithoutARequest() {
    SignedIn account;
    const TeamFile file{"ops", TeamFile::rootFor("ops"), {"a.pdf"}, false, 38};
    auto model = preview(account.store.store.get(), BrowserFile::team(file));
    // The stage is read without running the event loop, so the refusal cannot come from a reply.
    QCOMPARE(model->stage(), Stage::Refused);
    // The page keeps its general title and does not show the refused file's name, a.pdf.
    QCOMPARE(model->title(), QStringLiteral("文件预览"));
    QVERIFY(model->localPath().isEmpty());
}

void FilePreviewIntegrationTests::aChatAttachmentSavesIntoThePersonalArea() {
    SignedIn account;
    // The refresh brings the profile, which is checked before a save into the personal area is
    // tried.
    awaitTask(account.store->refresh());
    QVERIFY(account.store->profile().has_value());
    auto model = preview(account.store.store.get(),
                         attachment("发布说明.md", "mxc://orvanta.local/release-notes"));
    QTRY_COMPARE(model->stage(), Stage::Copy);
    QVERIFY(model->saveMenuShown());
    model->savePersonal();
    // The saving state is set before the call returns, so the label and the second tap below see
    // it without waiting.
    QVERIFY(model->saving());
    QCOMPARE(model->saveLabel(), QStringLiteral("保存中…"));
    QCOMPARE(model->stateText(), QStringLiteral("正在保存到 个人文件 / 聊天附件"));
    // A second tap while the save runs does nothing.
    model->savePersonal();
    QTRY_VERIFY(!model->saving());
    QCOMPARE(model->savedText(), QStringLiteral("已保存至 个人文件 / 聊天附件，点此打开"));
    // The saved file shows under its own name, not its stored one.
    QCOMPARE(model->savedFile().displayName(), QStringLiteral("发布说明.md"));
    QVERIFY(model->savedFile().storedName().endsWith(QStringLiteral("-发布说明.md")));

    // The saved file opens in a preview of its own.
    auto saved = preview(account.store.store.get(), model->savedFile());
    QTRY_COMPARE(saved->stage(), Stage::Copy);
    QVERIFY(saved->storedNameShown());
    // The file already lies in a file area, so its preview offers no save menu.
    QVERIFY(!saved->saveMenuShown());
    QVERIFY(saved->source().startsWith(QStringLiteral("# 登录页发布说明")));
}

void FilePreviewIntegrationTests::aTeamSaveRefusedForTheDashboardAsksForTheTeamAgainAfterSignIn() {
    SignedIn account;
    awaitTask(account.store->refresh());
    auto model = preview(account.store.store.get(),
                         attachment("发布说明.md", "mxc://orvanta.local/release-notes"));
    QTRY_COMPARE(model->stage(), Stage::Copy);
    // Kept to show later that the dashboard sign-in does not replace the downloaded copy.
    const QString copy = model->localPath();
    // The index given to askTeam counts in this list, so 0 means 研发团队.
    QCOMPARE(model->writableTeams(), QStringList{QStringLiteral("研发团队")});
    model->askTeam(0);
    QCOMPARE(model->confirmText(), QStringLiteral("保存到 研发团队"));
    // Only the confirmation starts the save; askTeam just sets the question.
    model->confirmTeam();
    QTRY_VERIFY(!model->saving());
    // Without a dashboard sign-in the team area refuses: its form is shown under the header.
    QVERIFY(model->linkDashboard());
    QCOMPARE(model->stateText(), QStringLiteral("请验证 Dashboard 身份后再保存。"));
    QVERIFY(!model->savedShown());

    // The sign-in goes through the store and the model is not told directly: it has to follow the
    // session's change to hide the form and alter its text.
    awaitTask(account.store->connectDashboard("zhangwei-demo"));
    QVERIFY(account.store->session()->dashboard().has_value());
    QVERIFY(!model->linkDashboard());
    QCOMPARE(model->stateText(), QStringLiteral("已重新验证，请再次选择要保存的团队。"));
    // Nothing is saved by itself, and the page keeps its copy.
    QVERIFY(!model->saving());
    QVERIFY(!model->savedShown());
    QCOMPARE(model->stage(), Stage::Copy);
    QCOMPARE(model->localPath(), copy);

    // The person chooses the team again; now the save goes through.
    model->askTeam(0);
    model->confirmTeam();
    QTRY_VERIFY(!model->saving());
    QVERIFY(model->savedShown());
    QVERIFY(!model->linkDashboard());
}

void FilePreviewIntegrationTests::accessibilitySizesShortenTheActionLabels_data() {
    QTest::addColumn<BrowserFile>("file");
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("save");
    const BrowserFile chat = attachment("a.md", "mxc://orvanta.local/a");
    // A team file has no save menu, so large text shortens its save text but not its share text.
    const BrowserFile team =
        BrowserFile::team({"dev", TeamFile::rootFor("研发团队"), {"a.md"}, false, std::nullopt});
    QTest::newRow("an attachment") << chat << false << "下载或分享"
                                   << "保存到文件区";
    QTest::newRow("an attachment, large text") << chat << true << "分享"
                                               << "保存";
    // Without the save menu beside it, the share label keeps its room.
    QTest::newRow("a team file, large text") << team << true << "下载或分享"
                                             << "保存";
}

void FilePreviewIntegrationTests::accessibilitySizesShortenTheActionLabels() {
    QFETCH(BrowserFile, file);
    QFETCH(bool, accessibility);
    QFETCH(QString, share);
    QFETCH(QString, save);
    // No store is set, since the labels depend on the file and the text size alone.
    FilePreviewViewModel model;
    model.setFile(file);
    model.setAccessibilitySize(accessibility);
    QCOMPARE(model.shareText(), share);
    QCOMPARE(model.saveText(), save);
    // The screen reader always hears the full names.
    QCOMPARE(model.saveLabel(), QStringLiteral("保存到文件区"));
}

// Unlike the guiless variant, this macro creates a GUI or widgets application when those modules
// are linked.
QTEST_MAIN(FilePreviewIntegrationTests)
