/*
 * Checks the sealing of a credential for a public key, the tickets that ask for a credential and
 * the markers that stand for such a request in a chat message. The first slot makes one RSA key
 * pair for the whole run, and the ticket helpers and key tables read its public half, so it must
 * come before them. Sealed output is opened again with OpenSSL calls and the private half, apart
 * from the sealing code. Ticket tests start from one acceptable ticket and change it through small
 * JSON overrides.
 */
#include "SecureInputTests.h"

#include "Conversation/SecureInput.h"
#include "TestSupport.h"
#include "JSON/APIError.h"

#include <QTest>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

Q_DECLARE_METATYPE(JSONObject)

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The accepted form of an id is 32 lower-case hexadecimal digits; the tests derive wrong ids from
// this one.
const QString kID = QStringLiteral("0123456789abcdef0123456789abcdef");
// Owns the key pair and is null until initTestCase has run.
Key g_key(nullptr, EVP_PKEY_free);
// Base64 of the public half, in the same form as a ticket's publicKey.
QString g_public;

Key makeKey(int bits) {
    return Key(EVP_RSA_gen(bits), EVP_PKEY_free);
}

// With a null pointer passed in, OpenSSL allocates the buffer itself. The bytes are copied into
// the array before that buffer is released with OPENSSL_free.
QByteArray spki(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return bytes;
}

//! The base64 of a PEM public key fixture: its SubjectPublicKeyInfo.
QString pemBody(const QString& name) {
    // The lines are joined without breaks because a key split into lines is refused for that
    // alone, and the size rows would then not test the size.
    QString body;
    for (const QByteArray& line : readFixture(name).split('\n'))
        if (!line.startsWith("-----"))
            body += QString::fromLatin1(line.trimmed());
    return body;
}

// The pointer stays valid only as long as the array lives and is not changed.
const unsigned char* u(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// Undoes the RSA wrapping with OAEP, using SHA-256 for both the hash and the mask. It returns an
// empty array on failure, which the caller notices by the key's size.
QByteArray unwrap(const QByteArray& wrapped) {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new(g_key.get(), nullptr), EVP_PKEY_CTX_free);
    // Goes in as the room in the buffer and comes back as the number of bytes written. A 2048-bit
    // key needs at most 256.
    size_t length = 512;
    QByteArray out(512, 0);
    // The order matters: the context must be set up for decryption before the padding is chosen,
    // and OAEP must be chosen before its digests can be set.
    if (EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                         u(wrapped), wrapped.size()) != 1)
        return {};
    return out.left(qsizetype(length));
}

//! The plain text, or none when the tag does not verify.
std::optional<QByteArray> open(const QByteArray& key, const QByteArray& iv,
                               const QByteArray& sealed, const QByteArray& aad) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    // The sealed bytes are the cipher text followed by a 16-byte tag.
    const QByteArray cipher = sealed.chopped(16);
    QByteArray tag = sealed.right(16);
    QByteArray out(cipher.size() + 16, 0);
    int length = 0, final = 0;
    // The cipher is chosen first without key or IV, because the IV length has to be set before the
    // IV itself is passed in.
    EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr);
    EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(iv));
    // A null output marks these bytes as additional data: they are authenticated but not
    // decrypted, and must go in before the cipher text.
    EVP_DecryptUpdate(ctx.get(), nullptr, &length, u(aad), int(aad.size()));
    EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, u(cipher),
                      int(cipher.size()));
    // The expected tag has to be in place before the final call, which compares it. Until that
    // call succeeds the decrypted bytes must not be used.
    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + length,
                            &final) != 1)
        return std::nullopt;
    return out.left(length + final);
}

// Only an InvalidResponse counts as a refusal. An APIError of another kind gives false, so a key
// refused for the wrong reason fails the test.
bool refused(const QString& key) {
    try {
        SecureInputEnvelope::rsaKey(key);
        return false;
    } catch (const APIError& error) {
        return error.kind() == APIError::Kind::InvalidResponse;
    }
}

// Builds a pending ticket that passes the checks and applies the overrides to it. The public key
// is read at each call, so this is of use only after initTestCase.
JSONObject ticketJSON(const char* overrides = "{}") {
    JSONObject ticket{{"id", kID},
                      {"recipient", "@me:x"},
                      {"provider", "mcp"},
                      {"name", "crm.api"},
                      {"target", "客户系统"},
                      {"endpoint", "https://mcp.example.com/v1"},
                      {"expiresAt", "2030-01-01T00:00:00Z"},
                      {"credentialType", "bearer"},
                      {"status", "pending"},
                      {"publicKey", g_public}};
    const auto extra = *JSONValue::decode(overrides).object();
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        // A null override removes the field, so {"name": null} tests a missing name; other values
        // replace a field or add one.
        if (it->isNull())
            ticket.remove(it.key());
        else
            ticket.insert(it.key(), it.value());
    }
    return ticket;
}

// Decoding happens here, so a field of the wrong type throws a DecodingError before a test can
// call check.
SecureInputTicket ticket(const char* overrides = "{}") {
    return decodeValue<SecureInputTicket>(JSONValue(ticketJSON(overrides)));
}

// The expiry of the default ticket in milliseconds; it must stay equal to expiresAt in ticketJSON.
const qint64 k2030 = QDateTime::fromString("2030-01-01T00:00:00Z", Qt::ISODate).toMSecsSinceEpoch();

} // namespace

// Qt Test calls this before the other slots and their tables, and skips them if the check on the
// key fails.
void SecureInputTests::initTestCase() {
    g_key = makeKey(2048);
    QVERIFY(g_key);
    g_public = QString::fromLatin1(spki(g_key.get()).toBase64());
}

void SecureInputTests::sealsForThePrivateKey() {
    const QString credential = QStringLiteral("sk-abc_123");
    const auto envelope = SecureInputEnvelope::seal(credential, kID, g_public, false);
    const QByteArray iv = QByteArray::fromBase64(envelope.iv.toLatin1());
    const QByteArray sealed = QByteArray::fromBase64(envelope.ciphertext.toLatin1());
    const QByteArray wrapped = QByteArray::fromBase64(envelope.wrappedKey.toLatin1());
    // 12 bytes give 16 base64 characters. A 2048-bit key wraps into 256 bytes, which take 86
    // groups of four characters, or 344.
    QCOMPARE(iv.size(), 12);
    QCOMPARE(envelope.iv.size(), 16);
    QCOMPARE(envelope.wrappedKey.size(), 344);
    // GCM adds no padding, so the 10 characters become 10 bytes plus the 16-byte tag.
    QCOMPARE(sealed.size(), credential.size() + 16);
    const QByteArray key = unwrap(wrapped);
    QCOMPARE(key.size(), 32);
    // The id is the additional data, which ties the sealed credential to its ticket: with one
    // digit of the id changed, below, the tag no longer verifies.
    QCOMPARE(open(key, iv, sealed, kID.toUtf8()), std::optional(credential.toUtf8()));
    QString otherID = kID;
    otherID[0] = u'f';
    QVERIFY(!open(key, iv, sealed, otherID.toUtf8()));
    // Sealing the same credential again must share nothing with the first result, because a key
    // and IV pair must not be used twice with GCM.
    const auto again = SecureInputEnvelope::seal(credential, kID, g_public, false);
    QVERIFY(again.iv != envelope.iv && again.ciphertext != envelope.ciphertext &&
            again.wrappedKey != envelope.wrappedKey);
}

void SecureInputTests::refusesKeys_data() {
    QTest::addColumn<QString>("key");
    const QByteArray der = QByteArray::fromBase64(g_public.toLatin1());
    QString split = g_public;
    split.insert(64, u'\n');
    QString unpadded = g_public;
    while (unpadded.endsWith(u'='))
        unpadded.chop(1);
    QTest::newRow("1024-bit") << pemBody("rsa-1024-public.pem");
    QTest::newRow("4096-bit") << pemBody("rsa-4096-public.pem");
    QTest::newRow("split into lines") << split;
    // When the key's length divides by three there is no padding to strip. The row would then hold
    // the good key, which is not refused.
    if (unpadded != g_public)
        QTest::newRow("without padding") << unpadded;
    // The key itself is intact, but one byte follows it; the whole input has to be used up.
    QTest::newRow("trailing bytes") << QString::fromLatin1((der + QByteArray(1, 0)).toBase64());
    QTest::newRow("text over 1024 bytes") << QString(1025, u'A');
    QTest::newRow("not base64") << QStringLiteral("@@@@");
    // A short element written with a long-form length.
    QTest::newRow("long form for a short length")
        << QString::fromLatin1(QByteArray::fromHex("3081053003020100").toBase64());
    QByteArray noParams = der;
    // Finds the algorithm element in its usual form, which ends in an explicit NULL for the
    // parameters.
    const qsizetype at = noParams.indexOf(QByteArray::fromHex("300d06092a864886f70d0101010500"));
    QVERIFY(at > 0);
    // The two-byte NULL is dropped, so the element's own length falls from 0x0d to 0x0b.
    noParams.replace(at, 15, QByteArray::fromHex("300b06092a864886f70d010101"));
    QCOMPARE(noParams.left(4), QByteArray::fromHex("30820122")); // 2048-bit key: length 0x122
    // The outer length must shrink by the same two bytes, from 0x122 to 0x120. Otherwise the key
    // would be refused for a wrong length and not for the absent parameters.
    noParams[3] = char(0x20);
    QTest::newRow("absent parameters") << QString::fromLatin1(noParams.toBase64());
    // This is a well-formed public key of another algorithm, so parsing alone must not be enough
    // to accept it.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ec(EVP_EC_gen("P-256"), EVP_PKEY_free);
    QTest::newRow("elliptic curve") << QString::fromLatin1(spki(ec.get()).toBase64());
}

void SecureInputTests::refusesKeys() {
    QFETCH(QString, key);
    QVERIFY(refused(key));
    // Checked in each row, so that code refusing all keys cannot pass.
    QVERIFY(!refused(g_public));
}

void SecureInputTests::credentials_data() {
    QTest::addColumn<QString>("credential");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("valid");
    // The limit of 4096 bytes is inclusive; one more is refused.
    QTest::newRow("4096 bytes") << QString(4096, u'a') << false << true;
    QTest::newRow("4097 bytes") << QString(4097, u'a') << false << false;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("space") << "a b" << false << false;
    QTest::newRow("tab") << "a\tb" << false << false;
    QTest::newRow("non-ASCII") << "密钥" << false << false;
    // A password may hold spaces and letters outside ASCII, which other credentials may not.
    // Control characters such as a line break or DEL are refused in both.
    QTest::newRow("password with spaces and letters") << "我的 密码" << true << true;
    QTest::newRow("password with a line break") << "a\nb" << true << false;
    QTest::newRow("password with DEL") << QString("a") + QChar(0x7F) << true << false;
}

void SecureInputTests::credentials() {
    QFETCH(QString, credential);
    QFETCH(bool, password);
    QFETCH(bool, valid);
    QCOMPARE(SecureInputEnvelope::valid(credential, password), valid);
}

void SecureInputTests::sealRefusesBadIDs() {
    for (const QString& id : {kID.toUpper(), kID.left(31)}) {
        try {
            // The public key is unusable as well, so the expected status of 400 shows that the id
            // is judged before the key is read.
            SecureInputEnvelope::seal("token", id, QStringLiteral("not a key"), false);
            QFAIL("sealed with a bad id");
        } catch (const APIError& error) {
            QCOMPARE(error.status(), 400);
            QCOMPARE(error.serverText(),
                     QStringLiteral("凭证须为 1–4096 字节的非空格可打印 ASCII"));
        }
    }
}

void SecureInputTests::ticketChecks_data() {
    QTest::addColumn<QByteArray>("overrides");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("mcp") << QByteArray("{}") << true;
    QTest::newRow("another recipient") << QByteArray(R"({"recipient": "@x:x"})") << false;
    QTest::newRow("openai fixed endpoint")
        << QByteArray(
               R"({"provider": "openai", "endpoint": "https://api.openai.com/v1", "model": "gpt-4o"})")
        << true;
    // The fixed endpoint is compared exactly, so one extra slash is enough to refuse it.
    QTest::newRow("openai endpoint with slash")
        << QByteArray(
               R"({"provider": "openai", "endpoint": "https://api.openai.com/v1/", "model": "gpt-4o"})")
        << false;
    // A model is required with this provider but refused with the one in the next row.
    QTest::newRow("openai without model")
        << QByteArray(R"({"provider": "openai", "endpoint": "https://api.openai.com/v1"})")
        << false;
    QTest::newRow("github with model")
        << QByteArray(
               R"({"provider": "github", "endpoint": "https://api.githubcopilot.com/mcp/", "model": "x"})")
        << false;
    QTest::newRow("mcp endpoint with query")
        << QByteArray(R"({"endpoint": "https://a.b/c?x=1"})") << false;
    QTest::newRow("mcp endpoint with fragment")
        << QByteArray(R"({"endpoint": "https://a.b/c#x"})") << false;
    QTest::newRow("mcp endpoint with user")
        << QByteArray(R"({"endpoint": "https://u@a.b/c"})") << false;
    QTest::newRow("mcp credential type") << QByteArray(R"({"credentialType": "oauth"})") << false;
    QTest::newRow("name of 129") << QByteArray(R"({"name": ")" + QByteArray(129, 'a') + "\"}")
                                 << false;
    QTest::newRow("name with dash first") << QByteArray(R"({"name": "-a"})") << false;
    // A pattern that ends in $ would by default also match before a final line break, so the name
    // needs a stricter end.
    QTest::newRow("name with final newline") << QByteArray(R"({"name": "abc\n"})") << false;
    QTest::newRow("target of 257")
        << QByteArray(R"({"target": ")" + QString(257, u'客').toUtf8() + "\"}") << false;
    // 256 of these characters take 768 bytes in UTF-8, so the limit counts characters and not
    // bytes.
    QTest::newRow("target of 256")
        << QByteArray(R"({"target": ")" + QString(256, u'客').toUtf8() + "\"}") << true;
    QTest::newRow("target with line break") << QByteArray(R"({"target": "a\nb"})") << false;
    // Without a zone the moment of expiry would depend on the device, so the time is refused.
    QTest::newRow("expiry without zone")
        << QByteArray(R"({"expiresAt": "2030-01-01T00:00:00"})") << false;
    // 08:00 at +08:00 is midnight UTC, here with a quarter of a second added.
    QTest::newRow("expiry with fraction and offset")
        << QByteArray(R"({"expiresAt": "2030-01-01T08:00:00.250+08:00"})") << true;
}

void SecureInputTests::ticketChecks() {
    QFETCH(QByteArray, overrides);
    QFETCH(bool, accepted);
    bool passed = true;
    try {
        ticket(overrides.constData()).check(kID, "@me:x");
    } catch (const APIError& error) {
        QCOMPARE(error.kind(), APIError::Kind::InvalidResponse);
        passed = false;
    }
    QCOMPARE(passed, accepted);
    // The last digit of the id changes from f to 0. Even a ticket accepted above must be refused
    // when it answers for another id.
    QVERIFY_THROWS_EXCEPTION(APIError,
                             ticket(overrides.constData()).check(kID.left(31) + "0", "@me:x"));
}

void SecureInputTests::ticketTextsAndStates() {
    // An unknown status, a missing name and a model of the wrong type already fail in decoding,
    // before check is reached.
    QVERIFY_THROWS_EXCEPTION(DecodingError, ticket(R"({"status": "done"})"));
    QVERIFY_THROWS_EXCEPTION(DecodingError, ticket(R"({"name": null})"));
    QVERIFY_THROWS_EXCEPTION(DecodingError, ticket(R"({"model": 5})"));
    // A blank title and a button text with a control character give way to the defaults, while the
    // label is only trimmed.
    const auto plain =
        ticket(R"({"display": {"title": "   ", "label": "API 密钥 ", "submitLabel": "a\u0007"}})");
    QCOMPARE(plain.title(), QStringLiteral("安全输入"));
    QCOMPARE(plain.label(), QStringLiteral("API 密钥"));
    QCOMPARE(plain.submitLabel(), QStringLiteral("保存"));
    QCOMPARE(plain.description(), QStringLiteral("用于更新此 MCP 连接的后端认证。"));
    QCOMPARE(plain.placeholder(), QStringLiteral("输入凭证"));
    // A title of 65 characters is too long and is replaced by the default, not cut.
    QCOMPARE(ticket(R"({"display": {"title": ")" + QString(65, u'长').toUtf8() + "\"}}").title(),
             QStringLiteral("安全输入"));
    QCOMPARE(ticket(R"({"provider": "openai"})").description(),
             QStringLiteral("用于配置模型连接。"));
    QVERIFY(ticket(R"({"credentialType": "basic"})").isPassword());
    QVERIFY(!ticket().isPassword());

    // The wording of a conflict depends on the provider: the default one asks for a new request,
    // the other says the existing connection is kept.
    const auto conflict = ticket(R"({"status": "conflict"})");
    QCOMPARE(conflict.statusLabel(), QStringLiteral("连接已变化，请重新发起"));
    QCOMPARE(*conflict.receipt(),
             QStringLiteral("安全输入 · crm.api · 连接已变化，请重新发起。凭证未保存。"));
    QCOMPARE(ticket(R"({"status": "conflict", "provider": "openai"})").statusLabel(),
             QStringLiteral("存在同名连接，原连接保留"));
    QCOMPARE(*ticket(R"({"status": "saved"})").receipt(),
             QStringLiteral("安全输入 · crm.api · 已保存，请验证连接。"));
    QCOMPARE(*ticket(R"({"status": "cancelled"})").receipt(),
             QStringLiteral("安全输入 · crm.api · 已取消。"));
    // Failed and pending tickets have no receipt, so callers must expect none.
    QVERIFY(!ticket(R"({"status": "failed"})").receipt());
    QVERIFY(!ticket().receipt());
}

void SecureInputTests::ticketLifetime() {
    const auto live = ticket();
    // The expiry is exclusive: entry is open one millisecond before it and closed at that very
    // moment.
    QVERIFY(live.canEnter(k2030 - 1));
    QVERIFY(!live.canEnter(k2030));
    QVERIFY(live.valid("token"));
    QCOMPARE(live.seal("token", k2030 - 1).wrappedKey.size(), 344);
    try {
        // Sealing checks the time again by itself, since a ticket can expire between opening the
        // form and sending it.
        live.seal("token", k2030);
        QFAIL("sealed an expired ticket");
    } catch (const APIError& error) {
        QCOMPARE(error.status(), 410);
        QCOMPARE(error.serverText(), QStringLiteral("安全输入已失效"));
    }
    // Time 0 is long before the expiry, so these refusals come from the status or the public key
    // and not from the clock.
    QVERIFY(!ticket(R"({"status": "processing"})").canEnter(0));
    QVERIFY(!ticket(R"({"publicKey": "AAAA"})").canEnter(0));
    QVERIFY(!ticket(R"({"publicKey": null})").canEnter(0));
    QVERIFY_THROWS_EXCEPTION(APIError, ticket(R"({"publicKey": null})").seal("token", 0));
}

void SecureInputTests::markers_data() {
    const QString line = QStringLiteral("[secure_input:") + kID + u']';
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message"); // "-": no marker
    QTest::addColumn<QString>("details");
    // White space around the whole body is ignored, but a space between the marker and its line
    // break, further down, spoils it.
    QTest::newRow("marker alone") << " " + line + "\n"
                                  << ""
                                  << "";
    // The heading is recognised in spite of its Markdown marks and left out of the details, so
    // only the name line remains.
    QTest::newRow("text, blank line, marker, details")
        << "请提供密钥。\n\n" + line + "\n\n## **安全输入请求**\n名称：crm"
        << "请提供密钥。"
        << "名称：crm";
    QTest::newRow("CRLF lines") << "前言\r\n\r\n" + line << "前言"
                                << "";
    QTest::newRow("space after the marker") << line + " \nmore"
                                            << "-"
                                            << "";
    QTest::newRow("upper-case digits") << "[secure_input:" + kID.toUpper() + "]"
                                       << "-"
                                       << "";
    // Two markers are refused altogether instead of the first being used, as it would be unclear
    // which request is meant.
    QTest::newRow("two markers") << line + "\n\n" + line << "-"
                                 << "";
    QTest::newRow("no blank line before") << "段落\n" + line << "-"
                                          << "";
    // Other text needs a blank line after the marker. Only the request heading may follow
    // directly, as the last row shows.
    QTest::newRow("text right after") << "段落\n\n" + line + "\n后文"
                                      << "-"
                                      << "";
    // The fence is never closed, so the marker is part of a code block and only quoted as an
    // example.
    QTest::newRow("below a fence") << "```\n\n" + line << "-"
                                   << "";
    // The marker's own line is not quoted, yet a quote above it is enough to refuse it.
    QTest::newRow("quoted") << "> 引用\n\n" + line << "-"
                            << "";
    QTest::newRow("heading without details") << line + "\n安全输入请求\n "
                                             << ""
                                             << "";
}

void SecureInputTests::markers() {
    QFETCH(QString, body);
    QFETCH(QString, message);
    QFETCH(QString, details);
    const auto marker = SecureInputMarker::from(body);
    QCOMPARE(marker ? marker->message : QStringLiteral("-"), message);
    if (marker) {
        QCOMPARE(marker->id, kID);
        // Absent details and empty details compare as equal here.
        QCOMPARE(marker->requestDetails.value_or(QString()), details);
    }
}

void SecureInputTests::markerMessages() {
    const QString body = QStringLiteral("[secure_input:") + kID + u']';
    // Puts the same valid marker into each message, both as its body and in the content, so that
    // only the sender and the other content fields decide the result.
    const auto from = [&](const QString& sender, JSONObject content) {
        ChatMessage m;
        m.id = m.latestID = "$m";
        m.sender = sender;
        m.body = body;
        content.insert("body", body);
        m.content = content;
        return SecureInputMarker::from(m, "@manager:x", "@me:x");
    };
    const JSONObject text{{"msgtype", "m.text"}};
    // This is the accepted case; the refusals that follow each change one condition of it.
    QVERIFY(from("@manager:x", text));
    QVERIFY(!from("@other:x", text));
    QVERIFY(!from("@manager:x", {{"msgtype", "m.notice"}}));
    QVERIFY(!from("@manager:x", {{"msgtype", "m.text"}, {"org.orvanta.streaming", true}}));
    // A message inside a thread is refused even when its sender, type and body are right.
    QVERIFY(!from("@manager:x",
                  {{"msgtype", "m.text"},
                   {"m.relates_to", JSONObject{{"rel_type", "m.thread"}, {"event_id", "$r"}}}}));
    // The formatted body is looked at too, and the space before the reply tag does not hide it.
    QVERIFY(!from("@manager:x",
                  {{"msgtype", "m.text"}, {"formatted_body", " <mx-reply>x</mx-reply>"}}));
    // Run data without a run_id rules the marker out, while the same data with one, below, is
    // accepted.
    QVERIFY(!from("@manager:x",
                  {{"msgtype", "m.text"}, {"org.orvanta.run", JSONObject{{"version", "1"}}}}));
    QVERIFY(
        from("@manager:x", {{"msgtype", "m.text"},
                            {"org.orvanta.run", JSONObject{{"version", "1"}, {"run_id", "r"}}}}));
}

QTEST_GUILESS_MAIN(SecureInputTests)
