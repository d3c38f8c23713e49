#pragma once
// One HTTP exchange on libcurl, for the clients' worker threads (it blocks until the answer,
// the time-out or an abort). Certificates are always checked; plain http is refused except on
// the loopback address, where the tests' fake services and the login callbacks live.
#include <atomic>
#include <string>
#include <vector>

namespace hm::net {

struct HttpPart {
    std::string name;
    std::string value;        // a text field, or
    std::string filePath;     // a file's bytes (value ignored)
    std::string contentType;  // for a file; empty = curl's guess
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // sent as it is, with contentType
    std::string contentType;
    std::vector<HttpPart> parts;       // when not empty: a multipart/form-data body
    int connectTimeoutMs = 10000;
    int timeoutMs = 60000;
    // A file of the certificate authorities to trust instead of the system's (tests: a CA of
    // their own). Certificates and host names are checked all the same.
    std::string caBundle;
};

struct HttpResponse {
    int status = 0;           // 0 when no answer came
    std::string body;
    std::string error;        // why no answer came (no network, refused, time-out)
    bool timedOut = false;
    bool answered() const { return status != 0; }
    bool ok() const { return status >= 200 && status < 300; }
};

struct UrlParts {
    std::string scheme, host;
    int port = 0;           // 0 when the URL names none
    std::string path;       // with the query, "/" at least
};
// Parses "scheme://host[:port][/path]". False for anything else.
bool parseUrl(const std::string& url, UrlParts* out);
bool isLoopbackHost(const std::string& host);
// https anywhere; http only to the loopback. False with a reason otherwise.
bool addressAllowed(const std::string& url, std::string* why);

// Performs the request. `abort`, when given and set, ends a transfer early (as an error).
HttpResponse performHttp(const HttpRequest& request, const std::atomic<bool>* abort = nullptr);

}  // namespace hm::net
