#include "ManagerInputsTests.h"

#include "Network/APIError.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"
#include "Tools/ManagerChatContext.h"
#include "Tools/ReminderForm.h"
#include "Tools/SecureInputCardViewModel.h"

#include <QtTest>

using namespace Qt::StringLiterals;

void ManagerInputsTests::reminderSeconds_data() {
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<qint64>("seconds"); // -1: refused
    QTest::newRow("comma") << u"1,5"_s << qint64(90);
    QTest::newRow("lower bound") << u"0.5"_s << qint64(30);
    QTest::newRow("upper bound") << u"525600"_s << qint64(525600 * 60);
    QTest::newRow("rounds down") << u"0.50833"_s << qint64(30);
    QTest::newRow("rounds up") << u"0.5125"_s << qint64(31);
    QTest::newRow("half away from zero") << u"0.575"_s << qint64(35);
    QTest::newRow("exponent") << u"1e1"_s << qint64(600);
    QTest::newRow("below") << u"0.4"_s << qint64(-1);
    QTest::newRow("above") << u"525600.1"_s << qint64(-1);
    QTest::newRow("letters") << u"abc"_s << qint64(-1);
    QTest::newRow("leading space") << u" 5"_s << qint64(-1);
    QTest::newRow("trailing space") << u"5 "_s << qint64(-1);
    QTest::newRow("empty") << QString() << qint64(-1);
    QTest::newRow("inf") << u"inf"_s << qint64(-1);
    QTest::newRow("nan") << u"nan"_s << qint64(-1);
    QTest::newRow("hex") << u"0x10"_s << qint64(-1);
    QTest::newRow("plus sign") << u"+5"_s << qint64(-1);
    QTest::newRow("full-width digits") << u"５"_s << qint64(-1);
}

void ManagerInputsTests::reminderSeconds() {
    QFETCH(QString, minutes);
    QFETCH(qint64, seconds);
    const std::optional<qint64> read = ReminderForm::seconds(minutes);
    QCOMPARE(read.value_or(-1), seconds);
}

void ManagerInputsTests::reminderMinutesText_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("ninety seconds") << qint64(90) << u"1.5"_s;
    QTest::newRow("hundred seconds") << qint64(100) << u"1.6666666666666667"_s;
    QTest::newRow("half an hour") << qint64(1800) << u"30"_s;
}

void ManagerInputsTests::reminderMinutesText() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(ReminderForm::minutesText(seconds), text);
}

void ManagerInputsTests::secureFailures_data() {
    QTest::addColumn<int>("status"); // 0: a transport failure
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expired");
    QTest::newRow("400") << 400 << u"凭证校验失败，请检查输入。"_s << false;
    QTest::newRow("401") << 401 << u"当前账号无权处理此请求。"_s << false;
    QTest::newRow("403") << 403 << u"当前账号无权处理此请求。"_s << false;
    QTest::newRow("410") << 410 << u"请求已过期，请让 Manager 重新发起。"_s << true;
    QTest::newRow("500") << 500 << u"暂时无法确认请求状态。"_s << false;
    QTest::newRow("invalid reply") << 0 << u"暂时无法确认请求状态。"_s << false;
}

void ManagerInputsTests::secureFailures() {
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, expired);
    const std::exception_ptr failure = std::make_exception_ptr(
        status ? APIError::http(status, u"x"_s) : APIError::invalidResponse());
    bool set = false;
    QCOMPARE(SecureInputCardViewModel::failureText(failure, &set), text);
    QCOMPARE(set, expired);
}

void ManagerInputsTests::markersOnlyAtTheFirstMessage() {
    const QString id = u"0123456789abcdef0123456789abcdef"_s;
    const auto from = [&](const QString& event, qint64 ts, const QString& sender) {
        MatrixEvent message = rooms::message(event, ts, sender);
        message.content = {{"msgtype", "m.text"},
                           {"body", "请提供凭证。\n\n[secure_input:" + id + "]"}};
        return message;
    };
    const ChatRoom chat =
        rooms::room({from(u"$1"_s, 1000, rooms::kPeer), from(u"$2"_s, 2000, rooms::kAgent),
                     from(u"$3"_s, 3000, rooms::kAgent)});
    ManagerChatContext context{sessionFor(rooms::kMe), rooms::kRoom, rooms::kAgent, nullptr, {}};
    const QMap<QString, SecureInputMarker> markers = context.markers(chat.timeline());
    QCOMPARE(markers.keys(), QStringList{u"$2"_s});
    QCOMPARE(markers.value(u"$2"_s).id, id);
    QCOMPARE(SecureInputCardViewModel::receiptTransaction(id),
             u"secure-input-"_s + id + u"-receipt"_s);
}

QTEST_GUILESS_MAIN(ManagerInputsTests)
