/*
 * Thin wrappers over OpenSSL that carry raw bytes and text alike in std::string. They build on
 * each other: randomToken goes through base64Url and so base64, and fingerprint takes its digits
 * from sha256. No state is kept between calls.
 */
#include "platform/net/crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <vector>

namespace hm::net {

std::string hmacSha1(const std::string& key, const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // An empty result means OpenSSL failed; on success len is 20, the part of the larger buffer
    // that is used.
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len))
        return "";
    return std::string(reinterpret_cast<char*>(out), len);
}

std::string sha256(const std::string& data) {
    unsigned char out[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
    return std::string(reinterpret_cast<char*>(out), sizeof out);
}

std::string base64(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus one for the zero EVP_EncodeBlock
    // writes at the end: 20 bytes need 4 * 7 + 1 = 29, and n comes back as 28.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n));
}

// A 32-byte digest makes 44 characters in base64 and 43 here, since its one '=' goes.
std::string base64Url(const std::string& bytes) {
    std::string s = base64(bytes);
    while (!s.empty() && s.back() == '=') s.pop_back();
    for (char& c : s) {
        if (c == '+') c = '-';
        else if (c == '/') c = '_';
    }
    return s;
}

std::string randomToken(int bytes) {
    std::string raw(static_cast<size_t>(bytes), '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1) return "";
    return base64Url(raw);
}

std::string fingerprint(const std::string& credential) {
    static const char* hex = "0123456789abcdef";
    std::string digest = sha256(credential), out;
    // Eight bytes give 16 digits, high half first: 0xa7 becomes "a7".
    for (size_t i = 0; i < 8; ++i) {
        unsigned char c = static_cast<unsigned char>(digest[i]);
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

}  // namespace hm::net
