#pragma once
// The few cryptographic pieces the social clients need, on OpenSSL: HMAC-SHA1 for OAuth 1.0a
// signatures, SHA-256 for PKCE, Base64, and unpredictable tokens.
#include <string>

namespace hm::net {

std::string hmacSha1(const std::string& key, const std::string& data);  // raw 20 bytes
std::string sha256(const std::string& data);                             // raw 32 bytes
std::string base64(const std::string& bytes);                            // with padding
std::string base64Url(const std::string& bytes);                         // URL-safe, no padding
// `bytes` random bytes from the system's generator, as URL-safe Base64. Empty if the
// generator fails (callers then refuse to go on).
std::string randomToken(int bytes);
// Short fingerprint of a credential (hex of part of its SHA-256): tells which build's key an
// authorisation belongs to without storing the key.
std::string fingerprint(const std::string& credential);

}  // namespace hm::net
