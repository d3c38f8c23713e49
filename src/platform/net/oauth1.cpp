/*
 * Builds OAuth 1.0 HMAC-SHA1 signatures and the form coding they rest on. signedOAuthParams
 * gathers the protocol parameters, signs them together with the form and query parameters, and
 * returns them with the signature added; authorizationHeader then writes that list as a header
 * value. The percent coding must be exact throughout, since the server rebuilds the same base
 * string and one differing byte makes the signatures disagree. No state is kept between calls.
 */
#include "platform/net/oauth1.h"

#include <algorithm>
#include <cctype>

#include "platform/net/crypto.h"

namespace hm::net {

// Works byte by byte with upper-case hex, as OAuth requires. A space becomes "%20", never '+', and
// the UTF-8 bytes C3 A9 become "%C3%A9".
std::string percentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte is the worst case, so the string never has to grow.
    out.reserve(s.size() * 3);
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string percentDecode(const std::string& s, bool plusIsSpace) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // An escape needs two valid hex digits after the '%'. Otherwise the '%' is kept as it
        // stands, so "%zz" and a trailing "%4" pass through unchanged instead of failing.
        if (c == '%' && i + 2 < s.size()) {
            int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        // Only a literal '+' can become a space; one decoded from "%2B" was already added above
        // and stays a plus.
        out += (c == '+' && plusIsSpace) ? ' ' : c;
    }
    return out;
}

// Keeps order and duplicates, skips empty pieces and splits at the first '=': "a=1&&b&c=2=3" gives
// a="1", b="" and c="2=3".
Params parseForm(const std::string& s) {
    Params out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('&', start);
        if (end == std::string::npos) end = s.size();
        std::string part = s.substr(start, end - start);
        if (!part.empty()) {
            size_t eq = part.find('=');
            if (eq == std::string::npos)
                out.emplace_back(percentDecode(part), "");
            else
                out.emplace_back(percentDecode(part.substr(0, eq)), percentDecode(part.substr(eq + 1)));
        }
        // At the last piece end equals s.size(), so start moves past it and the loop stops.
        start = end + 1;
    }
    return out;
}

std::string formEncode(const Params& params) {
    std::string out;
    for (const auto& [k, v] : params) {
        if (!out.empty()) out += '&';
        out += percentEncode(k) + "=" + percentEncode(v);
    }
    return out;
}

// Returns the first match when a name repeats. A missing name and an empty value both give "", so
// callers cannot tell them apart.
std::string paramValue(const Params& params, const std::string& name) {
    for (const auto& [k, v] : params)
        if (k == name) return v;
    return "";
}

namespace {
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits off the query and builds the base string URI.
std::string baseUri(const std::string& url, std::string* query) {
    std::string rest = url;
    // The fragment goes first, so a '?' inside it is not mistaken for the start of the query.
    size_t hash = rest.find('#');
    if (hash != std::string::npos) rest.erase(hash);
    size_t q = rest.find('?');
    if (q != std::string::npos) {
        if (query) *query = rest.substr(q + 1);
        rest.erase(q);
    }
    size_t schemeEnd = rest.find("://");
    if (schemeEnd == std::string::npos) return rest;
    std::string scheme = lower(rest.substr(0, schemeEnd));
    size_t hostStart = schemeEnd + 3;
    size_t pathStart = rest.find('/', hostStart);
    std::string authority = rest.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    std::string path = pathStart == std::string::npos ? "/" : rest.substr(pathStart);
    authority = lower(authority);
    size_t colon = authority.rfind(':');
    // A ']' after the last colon means that colon belongs to an IPv6 address, as in "[::1]", and
    // is not a port separator.
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        std::string port = authority.substr(colon + 1);
        // Default ports are left out of the base string, while others stay: https with 443 loses
        // it, https with 8443 keeps it.
        if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) authority.erase(colon);
    }
    return scheme + "://" + authority + path;
}
}  // namespace

std::string signatureBaseString(const std::string& method, const std::string& url, const Params& params) {
    std::string query;
    std::string uri = baseUri(url, &query);
    // Query parameters are signed along with the rest. Decoding and encoding them again gives one
    // spelling, so "%7E" and "~" sign alike.
    Params all = parseForm(query);
    all.insert(all.end(), params.begin(), params.end());
    std::vector<std::pair<std::string, std::string>> encoded;
    encoded.reserve(all.size());
    for (const auto& [k, v] : all)
        if (k != "oauth_signature" && k != "realm") encoded.emplace_back(percentEncode(k), percentEncode(v));
    // Sorting comes after encoding because the order is defined on the encoded bytes. Pairs
    // compare by name and then value, which also fixes the order of repeated names.
    std::sort(encoded.begin(), encoded.end());
    std::string normal;
    for (const auto& [k, v] : encoded) {
        if (!normal.empty()) normal += '&';
        normal += k + "=" + v;
    }
    std::string m = method;
    for (char& c : m) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The joined parameters are encoded a second time, so "a=1&b=2" becomes "a%3D1%26b%3D2", and a
    // space, already "%20", becomes "%2520".
    return m + "&" + percentEncode(uri) + "&" + percentEncode(normal);
}

std::string hmacSha1Signature(const std::string& baseString, const std::string& consumerSecret,
                              const std::string& tokenSecret) {
    // The '&' stays in the key even when there is no token secret yet, giving "secret&". Encoding
    // both halves keeps an '&' within a secret from looking like the separator.
    return base64(hmacSha1(percentEncode(consumerSecret) + "&" + percentEncode(tokenSecret), baseString));
}

Params signedOAuthParams(const std::string& method, const std::string& url, const Params& formParams,
                         const OAuthCredentials& creds, const Params& extra, const std::string& nonce,
                         const std::string& timestamp, bool withVersion) {
    Params oauth{{"oauth_consumer_key", creds.consumerKey}};
    // Before a token has been obtained the parameter is left out entirely, not sent empty.
    if (!creds.token.empty()) oauth.emplace_back("oauth_token", creds.token);
    oauth.emplace_back("oauth_signature_method", "HMAC-SHA1");
    oauth.emplace_back("oauth_timestamp", timestamp);
    oauth.emplace_back("oauth_nonce", nonce);
    if (withVersion) oauth.emplace_back("oauth_version", "1.0");
    oauth.insert(oauth.end(), extra.begin(), extra.end());
    // formParams join only the signed copy. The returned list leaves them out, so the caller must
    // send them in the request itself, unchanged, or the signature will not match.
    Params all = oauth;
    all.insert(all.end(), formParams.begin(), formParams.end());
    std::string base = signatureBaseString(method, url, all);
    // Added last, because it covers everything gathered before it.
    oauth.emplace_back("oauth_signature", hmacSha1Signature(base, creds.consumerSecret, creds.tokenSecret));
    return oauth;
}

std::string authorizationHeader(const Params& oauthParams, const std::string& realm) {
    std::string out = "OAuth ";
    bool first = true;
    auto add = [&](const std::string& k, const std::string& v) {
        if (!first) out += ", ";
        first = false;
        // Encoding also covers quotes, commas and line breaks, so a value cannot end its quoted
        // field early: "a b" is written as "a%20b".
        out += percentEncode(k) + "=\"" + percentEncode(v) + "\"";
    };
    // The realm is written only into the header; signatureBaseString leaves it out of what is
    // signed.
    if (!realm.empty()) add("realm", realm);
    for (const auto& [k, v] : oauthParams) add(k, v);
    return out;
}

}  // namespace hm::net
