#include "AccountFixture.h"

#include "StoreSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

AccountFixture::AccountFixture(QObject* parent) : QObject(parent) {
    const QString cache = m_folder.filePath(QStringLiteral("RoomMessages"));
    const AccountSession session = sessionFor(QStringLiteral("@zhangwei:orvanta.local"),
                                              QStringLiteral("https://orvanta.example.com"));
    // A history file as an earlier launch left it; its content does not matter for clearing.
    const QString account = cache + '/' + session.id().toString(QUuid::WithoutBraces).toUpper();
    QDir().mkpath(account);
    QFile history(account + QStringLiteral("/history"));
    if (history.open(QIODevice::WriteOnly))
        history.write(R"({"roomID":"!manager-zhangwei:orvanta.local"})");
    history.close();
    m_store = std::make_unique<AppStore>(session, std::make_unique<APIClient>(),
                                         std::make_unique<MemoryVault>(),
                                         std::make_unique<MessageCache>(cache));
    m_store->changeMatrix([](MatrixState& matrix) {
        const QString room = QStringLiteral("!manager-zhangwei:orvanta.local");
        matrix.rooms.insert(room, ChatRoom(room, QStringLiteral("张伟的助手")));
        matrix.nextBatch = QStringLiteral("s1");
    });
}

AccountFixture::~AccountFixture() = default;

QString AccountFixture::profileName() const {
    return m_store->profile() ? m_store->profile()->name : QString();
}

void AccountFixture::setProfileName(const QString& name) {
    if (name == profileName())
        return;
    m_store->setProfile(name.isEmpty() ? std::nullopt
                                       : std::optional(Profile{name, 2, std::nullopt}));
    emit profileNameChanged();
}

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
    return !m_store->matrix().rooms.isEmpty();
}
