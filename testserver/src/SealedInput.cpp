#include "SealedInput.h"

#include "Http.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace ots {

namespace {

const unsigned char* bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

std::optional<std::string> unwrap(const std::string& der, const std::string& wrapped) {
    const unsigned char* cursor = bytes(der);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        d2i_AutoPrivateKey(nullptr, &cursor, long(der.size())), EVP_PKEY_free);
    if (!key)
        return std::nullopt;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
    size_t length = 0;
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_decrypt(ctx.get(), nullptr, &length, bytes(wrapped), wrapped.size()) != 1)
        return std::nullopt;
    std::string out(length, '\0');
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                         bytes(wrapped), wrapped.size()) != 1)
        return std::nullopt;
    out.resize(length);
    return out;
}

std::optional<std::string> openGCM(const std::string& key, const std::string& iv,
                                   const std::string& sealed, const std::string& aad) {
    if (key.size() != 32 || iv.size() != 12 || sealed.size() < 16)
        return std::nullopt;
    const std::string cipher = sealed.substr(0, sealed.size() - 16);
    std::string tag = sealed.substr(sealed.size() - 16);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    std::string plain(cipher.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int length = 0;
    int total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(iv)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(aad), int(aad.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &length, bytes(cipher), int(cipher.size())) != 1)
        return std::nullopt;
    total = length;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + total, &length) != 1)
        return std::nullopt;
    plain.resize(size_t(total + length));
    return plain;
}

} // namespace

std::optional<std::string> openSealedInput(const std::string& privateKey, const std::string& id,
                                           const std::string& iv, const std::string& ciphertext,
                                           const std::string& wrappedKey) {
    const auto der = base64Decode(privateKey);
    const auto nonce = base64Decode(iv);
    const auto sealed = base64Decode(ciphertext);
    const auto wrapped = base64Decode(wrappedKey);
    if (!der || !nonce || !sealed || !wrapped)
        return std::nullopt;
    const auto key = unwrap(*der, *wrapped);
    if (!key)
        return std::nullopt;
    return openGCM(*key, *nonce, *sealed, id);
}

} // namespace ots
