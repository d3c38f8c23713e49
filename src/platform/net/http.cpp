#include "platform/net/http.h"
#include "core/version.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace hm::net {

namespace {
// Caps the answer held in memory at 4194304 bytes; a longer one fails the whole request instead of
// being cut short.
constexpr size_t kMaxAnswerBytes = 4 * 1024 * 1024;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

bool parseUrl(const std::string& url, UrlParts* out) {
    size_t sep = url.find("://");
    if (sep == std::string::npos || sep == 0) return false;
    // Parts are gathered in a local, so *out stays untouched whenever the function returns false.
    UrlParts p;
    p.scheme = lower(url.substr(0, sep));
    for (char c : p.scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    size_t hostStart = sep + 3;
    size_t end = url.find_first_of("/?#", hostStart);
    std::string authority = url.substr(hostStart, end == std::string::npos ? std::string::npos : end - hostStart);
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    std::string host = authority, port;
    // An IPv6 literal has colons of its own, so the brackets decide where the host ends:
    // "[::1]:8080" gives host "::1" and port 8080, without the brackets.
    if (host[0] == '[') {
        size_t close = host.find(']');
        if (close == std::string::npos) return false;
        if (close + 1 < host.size()) {
            if (host[close + 1] != ':') return false;
            port = host.substr(close + 2);
        }
        host = host.substr(1, close - 1);
    } else if (size_t colon = host.rfind(':'); colon != std::string::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.empty()) return false;
    if (!port.empty()) {
        // Five digits at most keep atoi within int; the range check then refuses values such as
        // 99999. An empty port, as in "host:", leaves port at 0.
        if (port.size() > 5) return false;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        p.port = std::atoi(port.c_str());
        if (p.port > 65535) return false;
    }
    p.host = lower(host);
    p.path = end == std::string::npos ? "/" : url.substr(end);
    if (p.path.empty() || p.path[0] != '/') p.path = "/" + p.path;
    *out = p;
    return true;
}

bool isLoopbackHost(const std::string& host) {
    std::string h = lower(host);
    if (h == "localhost" || h == "::1") return true;
    // 127.0.0.0/8 written as four plain numbers.
    if (h.rfind("127.", 0) != 0) return false;
    // Only digits and exactly three dots pass, so the name "127.example.com" and the short form
    // "127.1" are both refused.
    int dots = 0;
    for (char c : h) {
        if (c == '.') ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return dots == 3;
}

bool addressAllowed(const std::string& url, std::string* why) {
    UrlParts p;
    if (!parseUrl(url, &p)) {
        if (why) *why = "not a web address";
        return false;
    }
    if (p.scheme == "https") return true;
    if (p.scheme == "http" && isLoopbackHost(p.host)) return true;
    if (why) *why = p.scheme == "http" ? "plain http is refused for " + p.host + " (https only)" : "only https addresses are used";
    return false;
}

namespace {

struct Transfer {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* abort = nullptr;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Tested before appending, so the body never grows past the cap. Returning 0 for a non-empty
    // block makes curl stop with a write error, and tooLarge lets performHttp report the true
    // cause.
    if (t->body.size() + n > kMaxAnswerBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

// A non-zero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK. The flag is atomic
// because another thread may set it meanwhile.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return (t->abort && t->abort->load()) ? 1 : 0;
}

// Several worker threads may arrive here together; call_once makes the others wait until the
// global set-up has finished.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpResponse performHttp(const HttpRequest& req, const std::atomic<bool>* abort) {
    HttpResponse res;
    std::string why;
    if (!addressAllowed(req.url, &why)) {
        res.error = why;
        return res;
    }
    initCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        res.error = "the HTTP library could not start";
        return res;
    }
    Transfer t;
    t.abort = abort;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!req.caBundle.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, req.caBundle.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(req.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(req.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    static const std::string agent = std::string("Harmolin/") + kVersionShort;
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());

    for (const std::string& h : req.headers) headers = curl_slist_append(headers, h.c_str());
    // No "Expect: 100-continue" round trip before uploads.
    headers = curl_slist_append(headers, "Expect:");

    if (!req.parts.empty()) {
        mime = curl_mime_init(curl);
        for (const HttpPart& part : req.parts) {
            curl_mimepart* mp = curl_mime_addpart(mime);
            curl_mime_name(mp, part.name.c_str());
            if (!part.filePath.empty()) {
                if (curl_mime_filedata(mp, part.filePath.c_str()) != CURLE_OK) {
                    res.error = "the file to send cannot be read";
                    curl_mime_free(mime);
                    curl_slist_free_all(headers);
                    curl_easy_cleanup(curl);
                    return res;
                }
                if (!part.contentType.empty()) curl_mime_type(mp, part.contentType.c_str());
            } else {
                curl_mime_data(mp, part.value.data(), part.value.size());
            }
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    } else if (req.method == "POST" || !req.body.empty()) {
        if (!req.contentType.empty()) headers = curl_slist_append(headers, ("Content-Type: " + req.contentType).c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(req.body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, req.body.c_str());
    }
    if (req.method != "GET" && req.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, req.method.c_str());
    if (req.method == "GET" && req.parts.empty() && req.body.empty()) curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        res.status = static_cast<int>(status);
        res.body = std::move(t.body);
    } else {
        res.timedOut = rc == CURLE_OPERATION_TIMEDOUT;
        if (t.tooLarge)
            res.error = "the answer was too large";
        else if (rc == CURLE_ABORTED_BY_CALLBACK)
            res.error = "cancelled";
        else
            res.error = errbuf[0] ? std::string(errbuf) : curl_easy_strerror(rc);
    }
    if (mime) curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return res;
}

}  // namespace hm::net
