#pragma once
// OAuth 1.0a request signing with HMAC-SHA1: the percent-encoding, the signature base string,
// the signature and the Authorization header.
#include <string>
#include <utility>
#include <vector>

namespace hm::net {

using Params = std::vector<std::pair<std::string, std::string>>;

// Unreserved characters (letters, digits, "-._~") stay; every other byte becomes %XX.
std::string percentEncode(const std::string& s);
// Undoes %XX; with plusIsSpace (form encoding) "+" is a blank.
std::string percentDecode(const std::string& s, bool plusIsSpace = true);
// "a=1&b=x%20y" -> {{"a","1"},{"b","x y"}}; a name without "=" has an empty value.
Params parseForm(const std::string& s);
std::string formEncode(const Params& params);
// The value of the first parameter called name, or "".
std::string paramValue(const Params& params, const std::string& name);

// The signature base string of a request: method, the base URI (scheme and host in lower
// case, default port dropped, no query) and every parameter (the URL's query, the form
// body's and the protocol's), encoded, sorted and joined.
std::string signatureBaseString(const std::string& method, const std::string& url, const Params& params);
// Base64 of HMAC-SHA1 over the base string, keyed by the two secrets.
std::string hmacSha1Signature(const std::string& baseString, const std::string& consumerSecret,
                              const std::string& tokenSecret);

struct OAuthCredentials {
    std::string consumerKey, consumerSecret;
    std::string token, tokenSecret;  // empty before the player has granted access
};

// The protocol parameters of one request (consumer key, token when there is one, signature
// method, timestamp, nonce, version, and `extra` such as oauth_callback or oauth_verifier),
// signed: the oauth_signature parameter is last. formParams are the body's parameters when
// it is form-encoded (none for multipart or JSON bodies).
Params signedOAuthParams(const std::string& method, const std::string& url, const Params& formParams,
                         const OAuthCredentials& creds, const Params& extra, const std::string& nonce,
                         const std::string& timestamp, bool withVersion = true);
// "OAuth realm="...", name="value", ..." (realm left out when empty).
std::string authorizationHeader(const Params& oauthParams, const std::string& realm = "");

}  // namespace hm::net
