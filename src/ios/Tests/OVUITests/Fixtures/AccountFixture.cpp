/*
 * Sets up a signed-in account over a temporary folder, with one history file on disk and one room
 * in memory, so that clearing both can be observed. componentComplete() builds the store, and the
 * two queries at the end report what is left.
 */
#include "AccountFixture.h"

#include "Support/StoreSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

AccountFixture::AccountFixture(QObject* parent) : QObject(parent) {}

AccountFixture::~AccountFixture() = default;

void AccountFixture::componentComplete() {
    const QString cache = m_folder.filePath(QStringLiteral("RoomMessages"));
    const AccountSession session = sessionFor(QStringLiteral("@zhangwei:orvanta.local"), m_address);
    // A history file as an earlier launch left it; its content does not matter for clearing.
    const QString account = cache + '/' + session.id().toString(QUuid::WithoutBraces).toUpper();
    QDir().mkpath(account);
    QFile history(account + QStringLiteral("/history"));
    if (history.open(QIODevice::WriteOnly))
        history.write(R"({"roomID":"!manager-zhangwei:orvanta.local"})");
    // Closing flushes the file, so it is on disk before the store is built over the same cache
    // folder.
    history.close();
    m_store = std::make_unique<AppStore>(session, std::make_unique<APIClient>(),
                                         std::make_unique<MemoryVault>(),
                                         std::make_unique<MessageCache>(cache));
    m_store->changeMatrix([](MatrixState& matrix) {
        const QString room = QStringLiteral("!manager-zhangwei:orvanta.local");
        matrix.rooms.insert(room, ChatRoom(room, QStringLiteral("张伟的助手")));
        matrix.nextBatch = QStringLiteral("s1");
    });
    applyProfile();
    emit storeChanged();
}

void AccountFixture::setProfileName(const QString& name) {
    if (name == m_profileName)
        return;
    m_profileName = name;
    applyProfile();
    emit profileNameChanged();
}

// Does nothing until the store exists. A name set earlier is kept in m_profileName and applied by
// componentComplete(); an empty name means no profile at all.
void AccountFixture::applyProfile() {
    if (!m_store)
        return;
    m_store->setProfile(m_profileName.isEmpty()
                            ? std::nullopt
                            : std::optional(Profile{m_profileName, 2, std::nullopt}));
}

// Counts files in the whole temporary folder, hidden ones and subfolders included, but not the
// folders themselves, so emptied directories do not add to it.
int AccountFixture::cachedFiles() const {
    int count = 0;
    QDirIterator files(m_folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++count;
    }
    return count;
}

bool AccountFixture::roomsInMemory() const {
    return m_store && !m_store->matrix().rooms.isEmpty();
}
