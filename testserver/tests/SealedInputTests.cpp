/*
 * Checks that a credential encrypted by the client can be opened by the server, and that chat
 * context compaction advances as it is read. The envelope's path starts at a GET that returns the
 * ticket's public key, passes through seal, which packs the encrypted parts as base64 JSON, and
 * ends at the submit route. A /_test route then shows what the server holds for the ticket. Both
 * tests depend on the order of their requests, because the expected state follows from the
 * requests before it.
 */
#include "Helpers.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace {

using Bytes = std::string;

// EVP_EncodeBlock writes four characters per started group of three bytes and then a NUL, which
// the extra byte holds and n leaves out. A 12-byte iv gets 4 * 4 + 1 = 17 bytes and ends as 16.
Bytes base64(const Bytes& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

Bytes unbase64(const std::string& text) {
    std::string out(text.size(), '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    // EVP_DecodeBlock counts padding as zero bytes, so one byte comes off for each '='. "QQ=="
    // decodes to 3 bytes, of which 3 - 2 = 1 is data.
    out.resize(size_t(n) - std::count(text.begin(), text.end(), '='));
    return out;
}

Bytes random(size_t count) {
    Bytes out(count, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(count));
    return out;
}

//! A credential sealed for a ticket as the phone client seals it: AES-256-GCM bound to the
//! ticket id, its key wrapped with RSA-OAEP-SHA256.
json seal(const std::string& publicKey, const std::string& id, const std::string& credential) {
    const Bytes der = unbase64(publicKey);
    // d2i_PUBKEY moves the pointer it is given past the parsed key, so it gets a separate cursor.
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        d2i_PUBKEY(nullptr, &cursor, long(der.size())), EVP_PKEY_free);
    const Bytes aes = random(32), iv = random(12);
    // Ciphertext and tag share this buffer. GCM output is as long as its input, so a 12-byte
    // credential fills bytes 0 to 11 and the tag bytes 12 to 27.
    Bytes sealed(credential.size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    int length = 0;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> gcm(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    const auto u = [](const Bytes& b) { return reinterpret_cast<const unsigned char*>(b.data()); };
    // The cipher is picked without key or iv first, because the iv length must be set before the
    // iv is handed over.
    EVP_EncryptInit_ex(gcm.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(gcm.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_EncryptInit_ex(gcm.get(), nullptr, nullptr, u(aes), u(iv));
    // A null output makes the id additional authenticated data: the tag covers it, but it is not
    // part of the ciphertext.
    EVP_EncryptUpdate(gcm.get(), nullptr, &length, u(id), int(id.size()));
    EVP_EncryptUpdate(gcm.get(), out, &length, u(credential), int(credential.size()));
    EVP_EncryptFinal_ex(gcm.get(), out + length, &length);
    // The tag can be fetched only after the final step has completed it.
    EVP_CIPHER_CTX_ctrl(gcm.get(), EVP_CTRL_GCM_GET_TAG, 16, out + credential.size());
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> rsa(
        EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY_encrypt_init(rsa.get());
    EVP_PKEY_CTX_set_rsa_padding(rsa.get(), RSA_PKCS1_OAEP_PADDING);
    // OAEP's hash and its mask function must match the receiving side; OpenSSL would otherwise use
    // SHA-1.
    EVP_PKEY_CTX_set_rsa_oaep_md(rsa.get(), EVP_sha256());
    EVP_PKEY_CTX_set_rsa_mgf1_md(rsa.get(), EVP_sha256());
    // Goes in as the buffer's size and comes back as the bytes written. RSA output is as long as
    // the modulus, so 256 bytes hold the result for a 2048-bit key.
    size_t wrappedLength = 256;
    Bytes wrapped(wrappedLength, '\0');
    EVP_PKEY_encrypt(rsa.get(), reinterpret_cast<unsigned char*>(wrapped.data()), &wrappedLength,
                     u(aes), aes.size());
    wrapped.resize(wrappedLength);
    return {{"iv", base64(iv)}, {"ciphertext", base64(sealed)}, {"wrappedKey", base64(wrapped)}};
}

const std::string kSealed = "00112233445566778899aabbccddeeff";

} // namespace

class SealedInput : public Deployment {};

TEST_F(SealedInput, OpensTheEnvelopeWithTheTicketsKey) {
    const std::string path = "/api/v1/secure-inputs/" + kSealed;
    Reply ticket = get(path, alice);
    ASSERT_EQ(ticket.status, 200) << ticket.raw;
    EXPECT_FALSE(ticket.body.contains("privateKey"));
    const json envelope = seal(ticket.body["publicKey"], kSealed, "sk-sealed-42");
    // The same envelope bound to another ticket id does not open.
    const json foreign = seal(ticket.body["publicKey"], "ffeeddccbbaa99887766554433221100", "x");
    EXPECT_EQ(post(path + "/submit", foreign, alice).status, 400);
    // A refused envelope must leave the ticket pending, so that the matching one can still be
    // submitted below.
    EXPECT_EQ(get("/_test/secure_inputs/" + kSealed, "").body["status"], "pending");
    Reply saved = post(path + "/submit", envelope, alice);
    ASSERT_EQ(saved.status, 200) << saved.raw;
    EXPECT_EQ(saved.body["status"], "saved");
    EXPECT_FALSE(saved.body.contains("credential"));
    Reply opened = get("/_test/secure_inputs/" + kSealed, "");
    EXPECT_EQ(opened.body["credential"], "sk-sealed-42");
}

TEST_F(SealedInput, CompactionMovesOnByOneStepPerRead) {
    const std::string agent = "@manager:orvanta.local";
    const std::string room = "!dm:orvanta.local";
    const std::string read =
        "/api/v1/chat/context?agent_id=" + enc(agent) + "&room_id=" + enc(room);
    ASSERT_EQ(post("/api/v1/chat/context/compact", {{"room_id", room}, {"agent_id", agent}}, alice)
                  .body["status"],
              "queued");
    // Reading is what drives the state here: the first read still reports the queued state, the
    // second compacting, the third ready. An extra read between these lines would shift the later
    // expectations.
    EXPECT_EQ(get(read, alice).body["status"], "queued");
    EXPECT_EQ(get(read, alice).body["status"], "compacting");
    Reply ready = get(read, alice);
    EXPECT_EQ(ready.body["status"], "ready");
    EXPECT_EQ(ready.body["used_tokens"], 250);
}
