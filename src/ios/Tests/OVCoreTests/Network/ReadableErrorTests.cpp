#include "ReadableErrorTests.h"

#include "Errors/Attempt.h"
#include "Network/APIClient.h"
#include "Network/FileDownload.h"
#include "Network/LocalServerTrust.h"
#include "TestSupport.h"
#include "JSON/APIError.h"
#include "JSON/JSONValue.h"

#include <QTest>

Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

QCoro::Task<int> failing() {
    throw APIError::http(403, QStringLiteral("无法检索此会话。"));
    co_return 0;
}

QCoro::Task<int> succeeding() {
    co_return 7;
}

} // namespace

void ReadableErrorTests::describesEachErrorByItsOwnText_data() {
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("server refusal")
        << std::make_exception_ptr(APIError::http(403, QStringLiteral("无此房间。")))
        << QStringLiteral("当前账号没有访问权限：无此房间。");
    QTest::newRow("cancelled transfer")
        << std::make_exception_ptr(TransportError::cancelled()) << QStringLiteral("操作已取消。");
    QTest::newRow("decoding") << std::make_exception_ptr(DecodingError(QStringLiteral("缺少 $.a")))
                              << QStringLiteral("缺少 $.a");
    QTest::newRow("encoding") << std::make_exception_ptr(EncodingError())
                              << QStringLiteral("数据无法编码为 JSON。");
    QTest::newRow("file") << std::make_exception_ptr(FileError(QStringLiteral("无法写入文件。")))
                          << QStringLiteral("无法写入文件。");
    QTest::newRow("changed root") << std::make_exception_ptr(LocalServerTrust::Failure(
                                         LocalServerTrust::Failure::Kind::Changed))
                                  << QStringLiteral("保存的证书已变化，请重新登录并核对指纹。");
    QTest::newRow("rate limit") << std::make_exception_ptr(
                                       APIClient::RateLimit(JSONValue(12000), std::nullopt))
                                << QStringLiteral("请求过于频繁，请在 12 秒后重试。");
    // The controller's refusal is shown by the text of what it refused with.
    QTest::newRow("controller refusal")
        << std::make_exception_ptr(APIClient::ControllerLoginError(
               std::make_exception_ptr(APIError::invalidResponse())))
        << QStringLiteral("服务返回了无法识别的响应。");
    QTest::newRow("library's own error")
        << std::make_exception_ptr(std::runtime_error("bad allocation"))
        << QStringLiteral("发生未知错误。");
}

void ReadableErrorTests::describesEachErrorByItsOwnText() {
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, text);
    QCOMPARE(errorDescription(error), text);
}

void ReadableErrorTests::readsOneTypeOfError() {
    const auto refusal = std::make_exception_ptr(APIError::http(404, QString()));
    QCOMPARE(errorAs<APIError>(refusal)->status(), 404);
    QVERIFY(!errorAs<TransportError>(refusal));
    QVERIFY(!errorAs<APIError>(std::make_exception_ptr(TransportError::cancelled())));
}

void ReadableErrorTests::attemptKeepsTheFailureAndLeavesNoValue() {
    std::optional<int> value;
    const Failure failure = awaitTask(attempt(failing(), value));
    QVERIFY(failure);
    QVERIFY(!value);
    QCOMPARE(failure.description(), QStringLiteral("当前账号没有访问权限：无法检索此会话。"));
    QCOMPARE(errorAs<APIError>(failure)->status(), 403);
}

void ReadableErrorTests::attemptKeepsTheValueOfASuccess() {
    std::optional<int> value;
    const Failure failure = awaitTask(attempt(succeeding(), value));
    QVERIFY(!failure);
    QCOMPARE(value, 7);
}

QTEST_GUILESS_MAIN(ReadableErrorTests)
