#pragma once

#include <optional>
#include <string>

namespace ots {

//! Opens a sealed secure input: the AES-256-GCM key unwrapped with RSA-OAEP-SHA256 by the
//! ticket's private key (Base64 PKCS #8 DER), the ciphertext (tag last) bound to the ticket id.
//! None when any part does not open.
std::optional<std::string> openSealedInput(const std::string& privateKey, const std::string& id,
                                           const std::string& iv, const std::string& ciphertext,
                                           const std::string& wrappedKey);

} // namespace ots
