/*
 * Turns a credential into a sealed envelope and decides which credentials and RSA keys are
 * acceptable at all. seal() checks the credential and ticket id, imports the key, encrypts the
 * credential under a fresh AES key, and then wraps only that AES key with RSA. The key import goes
 * from Base64 through a small strict DER reader to OpenSSL, and each stage refuses input with more
 * than one possible spelling. A refused credential or id gives http 400; failures in parsing,
 * random bytes or OpenSSL give invalidResponse, so a partly built envelope is never returned.
 */
#include "Conversation/SecureInput.h"

#include "JSON/APIError.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

using namespace Qt::StringLiterals;

namespace {

const QString kCredentialRule = u"凭证须为 1–4096 字节的非空格可打印 ASCII"_s;

//! A forward-only reader of DER elements.
class DER {
public:
    explicit DER(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    // Returns the contents of the next element and steps past it, provided its tag is the one
    // asked for. Bytes 30 82 01 22 announce two length bytes, giving 1 * 256 + 0x22 = 290 bytes of
    // contents.
    QByteArray read(quint8 tag) {
        if (m_bytes.size() - m_offset < 2 || quint8(m_bytes[m_offset]) != tag)
            throw APIError::invalidResponse();
        const quint8 first = quint8(m_bytes[m_offset + 1]);
        m_offset += 2;
        qsizetype length = first;
        if (first >= 0x80) {
            const int count = first - 0x80;
            // 0x80 alone would mean an indefinite length and gives count 0, so it is refused. Two
            // length bytes cap an element at 65535 bytes, and a leading zero byte would be a
            // longer spelling of a shorter length.
            if (count < 1 || count > 2 || m_bytes.size() - m_offset < count ||
                quint8(m_bytes[m_offset]) == 0)
                throw APIError::invalidResponse();
            length = 0;
            for (int i = 0; i < count; ++i)
                length = length * 256 + quint8(m_bytes[m_offset++]);
            // Lengths below 128 must use the single-byte form; 81 7F is refused because 7F says
            // the same.
            if (length < 128)
                throw APIError::invalidResponse();
        }
        // mid() would silently clip a length that runs past the end, so it is checked first.
        if (m_bytes.size() - m_offset < length)
            throw APIError::invalidResponse();
        const QByteArray contents = m_bytes.mid(m_offset, length);
        m_offset += length;
        return contents;
    }

    bool atEnd() const { return m_offset == m_bytes.size(); }

private:
    QByteArray m_bytes;
    qsizetype m_offset = 0;
};

//! The PKCS #1 RSAPublicKey inside a strict rsaEncryption SubjectPublicKeyInfo.
QByteArray rsaPublicKeyBytes(const QByteArray& spki) {
    static const QByteArray rsaEncryption = QByteArray::fromHex("06092a864886f70d0101010500");
    DER outer(spki);
    DER info(outer.read(0x30));
    // Evaluation order matters: reading the algorithm element here moves `info` on to the bit
    // string read next. Its contents must match byte for byte, parameters included.
    if (!outer.atEnd() || info.read(0x30) != rsaEncryption)
        throw APIError::invalidResponse();
    // The first content byte of a bit string counts its unused trailing bits. A key is whole
    // bytes, so it must be 0, and it is dropped from the result.
    const QByteArray bits = info.read(0x03);
    if (!info.atEnd() || bits.isEmpty() || bits[0] != 0)
        throw APIError::invalidResponse();
    return bits.mid(1);
}

QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    // The buffer starts uninitialized, so a failure has to throw; otherwise leftover memory would
    // serve as a key or nonce.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw APIError::invalidResponse();
    return bytes;
}

const unsigned char* bytesOf(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// Ciphertext in GCM is as long as the plaintext, so a 20-byte credential yields 36 bytes with the
// tag.
QByteArray aesGCM(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain,
                  const QByteArray& aad) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    auto* cursor = reinterpret_cast<unsigned char*>(out.data());
    int length = 0;
    // The order is fixed: cipher, nonce length, key and nonce, additional data (null output),
    // plaintext, final, tag. The tag exists only after the final call, and the chain stops at the
    // first step that fails.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytesOf(aad), int(aad.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cursor, &length, bytesOf(plain), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cursor + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, cursor + plain.size()) != 1)
        throw APIError::invalidResponse();
    return out;
}

QByteArray rsaOAEP(const SecureInputEnvelope::PublicKey& key, const QByteArray& plain) {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
    size_t length = 0;
    // The padding mode must be set before the OAEP digests. The last call has a null output and
    // only asks for the buffer size.
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &length, bytesOf(plain), plain.size()) != 1)
        throw APIError::invalidResponse();
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    // `length` holds the buffer size going in and the bytes written coming out, hence the truncate
    // below.
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                         bytesOf(plain), plain.size()) != 1)
        throw APIError::invalidResponse();
    out.truncate(qsizetype(length));
    return out;
}

// Exactly 32 lowercase hex digits; uppercase is refused.
bool isTicketID(const QString& id) {
    return id.size() == 32 && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

} // namespace

// The limit counts UTF-8 bytes, not characters: 1365 three-byte characters (4095) pass as a
// password, 1366 (4098) do not. Anything but a password must also be printable ASCII without
// spaces.
bool SecureInputEnvelope::valid(const QString& credential, bool password) {
    const QByteArray bytes = credential.toUtf8();
    if (bytes.isEmpty() || bytes.size() > 4096)
        return false;
    if (!password)
        return std::all_of(bytes.cbegin(), bytes.cend(),
                           [](char byte) { return quint8(byte) >= 0x21 && quint8(byte) <= 0x7E; });
    // Passwords may hold spaces and non-ASCII text; only control characters are refused. Working
    // on whole code points keeps surrogate pairs together.
    const auto scalars = credential.toUcs4();
    return std::none_of(scalars.cbegin(), scalars.cend(), [](char32_t scalar) {
        return QChar::category(scalar) == QChar::Other_Control;
    });
}

SecureInputEnvelope::PublicKey SecureInputEnvelope::rsaKey(const QString& text) {
    const QByteArray encoded = text.toUtf8();
    if (encoded.size() > 1024)
        throw APIError::invalidResponse();
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the result again must reproduce the input, which refuses missing padding and stray
    // trailing bits.
    if (!decoded || decoded.decoded.toBase64() != encoded)
        throw APIError::invalidResponse();
    const QByteArray pkcs1 = rsaPublicKeyBytes(decoded.decoded);
    const unsigned char* cursor = bytesOf(pkcs1);
    PublicKey key(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, long(pkcs1.size())), EVP_PKEY_free);
    // d2i_PublicKey moves `cursor` past what it parsed, so a cursor short of the end means extra
    // bytes after the key.
    if (!key || cursor != bytesOf(pkcs1) + pkcs1.size() || EVP_PKEY_get_bits(key.get()) != 2048)
        throw APIError::invalidResponse();
    return key;
}

SecureInputEnvelope SecureInputEnvelope::seal(const QString& credential, const QString& id,
                                              const QString& publicKey, bool password) {
    if (!valid(credential, password) || !isTicketID(id))
        throw APIError::http(400, kCredentialRule);
    const PublicKey key = rsaKey(publicKey);
    const QByteArray aesKey = randomBytes(32);
    const QByteArray nonce = randomBytes(12);
    // The id is authenticated but not included in the envelope, so decryption succeeds only when
    // the same id is supplied.
    const QByteArray sealed = aesGCM(aesKey, nonce, credential.toUtf8(), id.toUtf8());
    const QByteArray wrapped = rsaOAEP(key, aesKey);
    return {QString::fromLatin1(nonce.toBase64()), QString::fromLatin1(sealed.toBase64()),
            QString::fromLatin1(wrapped.toBase64())};
}
