// The pieces under the social clients: OAuth 1.0a signing against RFC 5849's published
// examples, PKCE against RFC 7636's, the address policy, certificate checks, the loopback
// callback listener and the private authorisation file.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "core/atomic_file.h"
#include "platform/net/auth_store.h"
#include "platform/net/crypto.h"
#include "platform/net/facebook_client.h"
#include "platform/net/http.h"
#include "platform/net/loopback_listener.h"
#include "platform/net/oauth1.h"

namespace hm::net {
namespace {

namespace fs = std::filesystem;

// mkdtemp replaces the trailing XXXXXX in t's own buffer, so after the call t itself holds the
// finished path. A folder that cannot be made gives an empty string.
std::string tempDir() {
    std::string t = (fs::temp_directory_path() / "harmolin-net-XXXXXX").string();
    return mkdtemp(t.data()) ? t : "";
}

// Ties a scratch folder to a scope: it is made when the object is built and removed, with
// everything in it, when the object goes, including when a failed ASSERT leaves the test early.
struct TempDir {
    std::string path = tempDir();
    ~TempDir() {
        // The overload that takes an error code is used so that a failed removal cannot throw out
        // of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Gives only the nine permission bits, with the file type masked off. A file that cannot be looked
// up gives 0, so a check against 0600 or 0700 fails for a missing file too.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// RFC 5849 section 1.2: the three signed requests of the photo printing example.
TEST(OAuth1, SignaturesEqualThePublishedExamples) {
    // One signing request with its expected outcome. The credentials are filled in the order
    // consumer key, consumer secret, token, token secret; the last two are empty while no token
    // has been issued. The nonce and timestamp are passed in because a fresh value of either would
    // change the signature.
    struct Case {
        const char* what;
        const char* method;
        const char* url;
        OAuthCredentials creds;
        Params extra;
        const char* nonce;
        const char* timestamp;
        const char* signature;
    };
    const Case cases[] = {
        {"temporary credentials", "POST", "https://photos.example.net/initiate",
         {"dpf43f3p2l4k3l03", "kd94hf93k423kf44", "", ""},
         {{"oauth_callback", "http://printer.example.com/ready"}}, "wIjqoS", "137131200",
         "74KNZJeDHnMBp0EMJ9ZHt/XKycU="},
        {"token credentials", "POST", "https://photos.example.net/token",
         {"dpf43f3p2l4k3l03", "kd94hf93k423kf44", "hh5s93j4hdidpola", "hdhd0244k9j7ao03"},
         {{"oauth_verifier", "hfdp7dh39dks9884"}}, "walatlh", "137131201", "gKgrFCywp7rO0OXSjdot/IHF7IU="},
        {"protected resource", "GET", "http://photos.example.net/photos?file=vacation.jpg&size=original",
         {"dpf43f3p2l4k3l03", "kd94hf93k423kf44", "nnch734d00sl2jdk", "pfkkdhi9sl3r4s00"}, {}, "chapoH",
         "137131202", "MdpQcU8iPSUjWoN/UDMsK2sui9I="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The examples carry no oauth_version.
        Params p = signedOAuthParams(c.method, c.url, {}, c.creds, c.extra, c.nonce, c.timestamp, false);
        // Must stop the test here: back() on an empty list is undefined.
        ASSERT_FALSE(p.empty());
        // The signature covers the other parameters, so it can only be added once they are
        // complete, and it is expected at the end of the list.
        EXPECT_EQ(p.back().first, "oauth_signature");
        EXPECT_EQ(p.back().second, c.signature);
    }
    // The header of the third, as the example sends it.
    Params p = signedOAuthParams("GET", cases[2].url, {}, cases[2].creds, {}, "chapoH", "137131202", false);
    // The header percent-encodes the base64 signature once more: its "/" appears as %2F and its
    // closing "=" as %3D.
    EXPECT_NE(authorizationHeader(p, "Photos").find("oauth_signature=\"MdpQcU8iPSUjWoN%2FUDMsK2sui9I%3D\""),
              std::string::npos);
}

// RFC 5849 section 3.4.1.1: the base string of a request with a query, a form body,
// repeated names, encoded characters and an empty value.
TEST(OAuth1, BaseStringEqualsThePublishedExample) {
    Params params{{"oauth_consumer_key", "9djdj82h48djs9d2"}, {"oauth_token", "kkk9d7dh3k39sjv7"},
                  {"oauth_signature_method", "HMAC-SHA1"},   {"oauth_timestamp", "137131201"},
                  {"oauth_nonce", "7d8f3e4a"},               {"oauth_signature", "left out"},
                  {"realm", "Example"}};
    for (auto& kv : parseForm("c2&a3=2+q")) params.push_back(kv);
    EXPECT_EQ(signatureBaseString("POST", "http://EXAMPLE.COM:80/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b", params),
              "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D%26c%2540"
              "%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26oauth_signature_method"
              "%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkk9d7dh3k39sjv7");
}

TEST(OAuth1, PercentEncodingKeepsOnlyUnreservedCharacters) {
    struct Case {
        const char* in;
        const char* out;
    };
    // "~" stays and "*" is encoded, which is where this encoding parts from the usual form
    // encoding. The two bytes of the accented letter are encoded one by one, since the encoder
    // works on bytes and not on characters.
    for (Case c : {Case{"abcXYZ019-._~", "abcXYZ019-._~"}, Case{"a b", "a%20b"}, Case{"a+b", "a%2Bb"},
                   Case{"*", "%2A"}, Case{"=%&", "%3D%25%26"}, Case{"\xC3\xA9", "%C3%A9"}, Case{"", ""}}) {
        EXPECT_EQ(percentEncode(c.in), c.out) << c.in;
        // Each row is also read backwards, so decoding has to undo the encoding exactly.
        EXPECT_EQ(percentDecode(c.out, false), c.in) << c.out;
    }
}

TEST(Pkce, ChallengeEqualsThePublishedExample) {
    // RFC 7636 appendix B.
    EXPECT_EQ(DesktopFacebookClient::challengeOf("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    std::string a = randomToken(48), b = randomToken(48);
    // 48 bytes written in base64 make 48 / 3 * 4 = 64 characters, and as 48 is a multiple of three
    // there is no padding. RFC 7636 allows a verifier of 43 to 128 characters.
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, b);
}

TEST(FacebookPaths, OnlyPlainGraphPathsAreSent) {
    // Dots, digits and underscores are fine inside a segment, as "v19.0_x" shows.
    for (const char* ok : {"me/photos", "me", "1234/feed", "v19.0_x/me"}) EXPECT_TRUE(DesktopFacebookClient::validPath(ok)) << ok;
    // Each of these could move the request away from the intended path or add to it: an empty
    // path, a leading slash, "..", a query, a space, a full address, a fragment.
    for (const char* bad : {"", "/me/photos", "../x", "me/../../x", "me?x=1", "me photos", "https://evil/x", "me#x"})
        EXPECT_FALSE(DesktopFacebookClient::validPath(bad)) << bad;
}

TEST(Http, PlainHttpOnlyOnTheLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    };
    for (Case c : {Case{"https://api.twitter.com/oauth/request_token", true}, Case{"https://1.2.3.4:8443/x", true},
                   Case{"http://127.0.0.1:8080/x", true}, Case{"http://127.9.8.7/x", true}, Case{"http://localhost/x", true},
                   Case{"http://[::1]:99/x", true}, Case{"http://api.twitter.com/x", false},
                   Case{"http://127.0.0.1.evil.example/x", false}, Case{"http://10.0.0.1/x", false},
                   Case{"ftp://127.0.0.1/x", false}, Case{"file:///etc/passwd", false},
                   Case{"https://user@host/x", false}, Case{"not an address", false}}) {
        std::string why;
        EXPECT_EQ(addressAllowed(c.url, &why), c.allowed) << c.url;
        // A reason is required only with a refusal; nothing is asked of it for an allowed address.
        if (!c.allowed) {
            EXPECT_FALSE(why.empty()) << c.url;
        }
    }
    // Refused before any connection is tried.
    HttpRequest r;
    // Names under .invalid never resolve, so a lookup would fail as well. The check on the error
    // text below is what tells a refusal by the address rule from a failed connection.
    r.url = "http://example.invalid/x";
    HttpResponse res = performHttp(r);
    EXPECT_EQ(res.status, 0);
    EXPECT_NE(res.error.find("https only"), std::string::npos) << res.error;
}

// A self-signed certificate for 127.0.0.1, written as PEM files into dir.
void writeSelfSigned(const std::string& dir) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    // A failed ASSERT in a helper leaves only the helper, not the test that called it. The test
    // goes on to check that the server accepted the files.
    ASSERT_NE(key, nullptr);
    X509* x = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Valid from now for one hour, so the dates give no ground for refusing the certificate.
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate its own issuer. No known
    // authority vouches for it, although its name matches the address.
    X509_set_issuer_name(x, name);
    // The signature covers the fields set above, so it has to come after all of them.
    X509_sign(x, key, EVP_sha256());
    FILE* k = std::fopen((dir + "/key.pem").c_str(), "w");
    FILE* c = std::fopen((dir + "/cert.pem").c_str(), "w");
    PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_X509(c, x);
    std::fclose(k);
    std::fclose(c);
    // The certificate holds its own reference to the public key, so both objects are freed here.
    X509_free(x);
    EVP_PKEY_free(key);
}

// An https server on 127.0.0.1 with the certificate and key of dir (cert.pem, key.pem) that
// answers GET /x with "secret"; get() asks it once, trusting caBundle when one is given.
struct TlsServer {
    httplib::SSLServer server;
    std::atomic<int> served{0};
    int port = 0;
    std::thread thread;
    explicit TlsServer(const std::string& dir)
        : server((dir + "/cert.pem").c_str(), (dir + "/key.pem").c_str()) {
        server.Get("/x", [this](const httplib::Request&, httplib::Response& res) {
            ++served;
            res.set_content("secret", "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~TlsServer() {
        server.stop();
        thread.join();
    }
    HttpResponse get(const std::string& caBundle = "") {
        HttpRequest r;
        r.url = "https://127.0.0.1:" + std::to_string(port) + "/x";
        r.timeoutMs = 5000;
        r.caBundle = caBundle;
        return performHttp(r);
    }
};

TEST(Http, CertificatesAreChecked) {
    TempDir dir;
    writeSelfSigned(dir.path);
    TlsServer server(dir.path);
    HttpResponse res = server.get();
    EXPECT_EQ(res.status, 0);
    EXPECT_NE(res.error.find("certificate"), std::string::npos) << res.error;
    EXPECT_EQ(server.served, 0);
}

// A certificate authority of the test's own, and certificates it signs for a server: one
// that names the address the client asks for, one that names another host. Made afresh each
// run; nothing of it is kept.
struct TestCa {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = nullptr;
    TestCa() { cert = sign("Harmolin Test CA", "", key, nullptr, nullptr, true); }
    ~TestCa() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    // A certificate for subject with the alternative names altNames ("IP:127.0.0.1"), signed by
    // issuer (itself when null).
    static X509* sign(const char* subject, const std::string& altNames, EVP_PKEY* subjectKey, X509* issuer,
                      EVP_PKEY* issuerKey, bool ca) {
        static int serial = 1;
        X509* x = X509_new();
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
        X509_gmtime_adj(X509_getm_notBefore(x), -60);
        X509_gmtime_adj(X509_getm_notAfter(x), 3600);
        X509_set_pubkey(x, subjectKey);
        X509_NAME* name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(subject), -1, -1, 0);
        X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, issuer ? issuer : x, x, nullptr, nullptr, 0);
        auto add = [&](int nid, const std::string& value) {
            if (X509_EXTENSION* e = X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value.c_str())) {
                X509_add_ext(x, e, -1);
                X509_EXTENSION_free(e);
            }
        };
        add(NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
        if (ca) add(NID_key_usage, "critical,keyCertSign,cRLSign");
        if (!altNames.empty()) add(NID_subject_alt_name, altNames);
        X509_sign(x, issuerKey ? issuerKey : subjectKey, EVP_sha256());
        return x;
    }
    // The server's key and a certificate for altNames, as PEM files in dir; the CA's too.
    void writeServer(const std::string& dir, const std::string& altNames) const {
        EVP_PKEY* serverKey = EVP_EC_gen("P-256");
        X509* serverCert = sign("Harmolin test server", altNames, serverKey, cert, key, false);
        FILE* k = std::fopen((dir + "/key.pem").c_str(), "w");
        FILE* c = std::fopen((dir + "/cert.pem").c_str(), "w");
        FILE* a = std::fopen((dir + "/ca.pem").c_str(), "w");
        PEM_write_PrivateKey(k, serverKey, nullptr, nullptr, 0, nullptr, nullptr);
        PEM_write_X509(c, serverCert);
        PEM_write_X509(a, cert);
        std::fclose(k);
        std::fclose(c);
        std::fclose(a);
        X509_free(serverCert);
        EVP_PKEY_free(serverKey);
    }
};

// With a CA it trusts, the client takes a certificate that names the address it asked for and
// refuses one that names another host, signed by the same CA, before it sends anything.
TEST(Http, TheHostNameIsCheckedAgainstTheCertificate) {
    TestCa ca;
    struct Case {
        const char* what;
        const char* altNames;
        bool served;
    };
    const Case cases[] = {
        {"the address asked for", "IP:127.0.0.1", true},
        {"another host", "DNS:other.example", false},
        {"another address", "IP:127.0.0.2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ca.writeServer(dir.path, c.altNames);
        TlsServer server(dir.path);
        HttpResponse res = server.get(dir.path + "/ca.pem");
        if (c.served) {
            EXPECT_EQ(res.status, 200) << res.error;
            EXPECT_EQ(res.body, "secret");
        } else {
            EXPECT_EQ(res.status, 0);
            EXPECT_EQ(server.served, 0);
            EXPECT_NE(res.error.find("127.0.0.1"), std::string::npos) << res.error;
        }
    }
}

// Sends one GET to the listener and returns the status of its answer.
int get(int port, const std::string& target) {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(2, 0);
    // No answer at all gives an empty result, which is turned into 0 so that it cannot be taken
    // for an HTTP status.
    auto res = c.Get(target.c_str());
    return res ? res->status : 0;
}

TEST(LoopbackListener, TakesOnlyTheExpectedCallback) {
    LoopbackListener l;
    std::mutex m;
    std::condition_variable cv;
    std::optional<LoopbackListener::Outcome> got;
    std::string why;
    // Port 0 asks for any free port, which port() then reports. The predicate decides whether a
    // query on /cb is the awaited one, and 5000 is the deadline in milliseconds.
    ASSERT_TRUE(l.start(0, "/cb", [](const Params& q) { return paramValue(q, "state") == "s3cr3t"; }, 5000,
                        [&](const LoopbackListener::Outcome& o) {
                            std::lock_guard<std::mutex> lock(m);
                            got = o;
                            cv.notify_all();
                        },
                        &why))
        << why;
    ASSERT_GT(l.port(), 0);
    // Each refused request is wrong in one way only: here the path is right and the state is not,
    // next the state is right and the path is not, and then only the method is wrong.
    EXPECT_EQ(get(l.port(), "/cb?state=guess&code=1"), 400);
    EXPECT_EQ(get(l.port(), "/other?state=s3cr3t&code=1"), 404);
    {
        httplib::Client c("127.0.0.1", l.port());
        auto res = c.Post("/cb?state=s3cr3t", "", "text/plain");
        EXPECT_TRUE(res && res->status == 405);
    }
    {
        // None of the three refused requests may have ended the wait; the listener still has to
        // take the real callback below.
        std::lock_guard<std::mutex> lock(m);
        EXPECT_FALSE(got.has_value());
    }
    EXPECT_EQ(get(l.port(), "/cb?state=s3cr3t&code=abc%20d"), 200);
    std::unique_lock<std::mutex> lock(m);
    // The predicate is tested before the wait begins, so an outcome that arrived before this line
    // is not missed.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return got.has_value(); }));
    EXPECT_FALSE(got->timedOut);
    // The query handed over is already decoded: "abc%20d" on the wire is "abc d" here.
    EXPECT_EQ(paramValue(got->query, "code"), "abc d");
}

TEST(LoopbackListener, GivesUpAtItsDeadlineAndListensOnTheLoopbackOnly) {
    LoopbackListener l;
    std::atomic<bool> timedOut{false};
    std::string why;
    ASSERT_TRUE(l.start(0, "/cb", [](const Params&) { return true; }, 150,
                        [&](const LoopbackListener::Outcome& o) { timedOut = o.timedOut; }, &why));
    // Bound to 127.0.0.1 itself, not to every address: another loopback address finds no one.
    EXPECT_EQ(get(l.port(), "/nothing"), 404);
    {
        httplib::Client c("127.0.0.2", l.port());
        c.set_connection_timeout(1, 0);
        EXPECT_FALSE(c.Get("/nothing"));
    }
    // Polls for at most 200 * 10 ms = 2 s, well beyond the 150 ms deadline, and stops as soon as
    // the outcome is seen.
    for (int i = 0; i < 200 && !timedOut; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(timedOut);
}

// A local program that connects to the listener and sends a request one byte at a time,
// every `everyMs`, until the listener closes the connection or `bytes` are sent.
class Dawdler {
public:
    Dawdler(int port, int everyMs, size_t bytes = 4096) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        started_ = Clock::now();
        thread_ = std::thread([this, everyMs, bytes] {
            const std::string request = "GET /cb?state=" + std::string(bytes, 'x');
            for (size_t i = 0; i < request.size() && !quit_; ++i) {
                if (everyMs > 0 && ::send(fd_, &request[i], 1, MSG_NOSIGNAL) != 1) break;
                // Wait for the next byte's time, or for the listener to close the connection.
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, everyMs > 0 ? everyMs : 100) > 0) {
                    char c;
                    if (::recv(fd_, &c, 1, MSG_DONTWAIT) <= 0) break;
                }
            }
            closedAfter_ = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
            closed_ = true;
        });
    }
    ~Dawdler() {
        quit_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    bool connected() const { return connected_; }
    bool closed() const { return closed_; }
    long long closedAfterMs() const { return closedAfter_; }

private:
    using Clock = std::chrono::steady_clock;
    int fd_ = -1;
    bool connected_ = false;
    Clock::time_point started_;
    std::atomic<bool> quit_{false}, closed_{false};
    std::atomic<long long> closedAfter_{-1};
    std::thread thread_;
};

bool waitUntil(const std::function<bool()>& pred, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return pred();
}

// Two local programs hold connections open, sending a byte every 1.5 s: the browser's real
// callback is still answered at once, and stop() ends the listener without waiting for them.
TEST(LoopbackListener, DawdlingLocalClientsHoldUpNeitherTheCallbackNorTheStop) {
    LoopbackListener l;
    std::atomic<bool> called{false};
    std::string why;
    ASSERT_TRUE(l.start(0, "/cb", [](const Params& q) { return paramValue(q, "state") == "s3cr3t"; }, 60000,
                        [&](const LoopbackListener::Outcome& o) { called = !o.timedOut; }, &why))
        << why;
    Dawdler first(l.port(), 1500), second(l.port(), 1500);
    ASSERT_TRUE(first.connected() && second.connected());
    {
        httplib::Client c("127.0.0.1", l.port());
        c.set_connection_timeout(2, 0);
        c.set_read_timeout(3, 0);
        auto res = c.Get("/cb?state=s3cr3t&code=1");
        ASSERT_TRUE(res) << "the callback was not answered while other connections dawdled";
        EXPECT_EQ(res->status, 200);
    }
    EXPECT_TRUE(waitUntil([&] { return called.load(); }, 2000));

    LoopbackListener waiting;
    ASSERT_TRUE(waiting.start(0, "/cb", [](const Params&) { return false; }, 60000, [](const LoopbackListener::Outcome&) {},
                              &why));
    Dawdler third(waiting.port(), 1500);
    ASSERT_TRUE(third.connected());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the connection is being read
    const auto before = std::chrono::steady_clock::now();
    waiting.stop();
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    EXPECT_LT(tookMs, 1000) << "stop() waited for a dawdling connection";
    EXPECT_TRUE(waitUntil([&] { return third.closed(); }, 2000)) << "the connection stayed open after stop()";
}

// A connection that sends nothing ends at the read time-out; one that keeps sending a byte
// now and then ends at its own deadline.
TEST(LoopbackListener, AConnectionEndsAtItsReadTimeOutOrAtItsDeadline) {
    LoopbackListener l(LoopbackListener::Limits{300, 1200, 4});
    std::string why;
    ASSERT_TRUE(l.start(0, "/cb", [](const Params&) { return false; }, 60000, [](const LoopbackListener::Outcome&) {},
                        &why));
    struct Case {
        const char* what;
        int everyMs;
        long long fromMs, toMs;  // when the listener closes it
    };
    const Case cases[] = {{"silent", 0, 250, 1100}, {"a byte every 100 ms", 100, 1100, 2500}};
    std::vector<std::unique_ptr<Dawdler>> clients;
    for (const Case& c : cases) clients.push_back(std::make_unique<Dawdler>(l.port(), c.everyMs));
    for (size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_TRUE(clients[i]->connected());
        ASSERT_TRUE(waitUntil([&] { return clients[i]->closed(); }, 5000));
        EXPECT_GE(clients[i]->closedAfterMs(), cases[i].fromMs);
        EXPECT_LE(clients[i]->closedAfterMs(), cases[i].toMs);
    }
}

TEST(AuthStore, KeepsAuthorisationsInAFileOnlyItsOwnerReads) {
    TempDir dir;
    // Neither config nor harmolin exists yet, so the store has to create them, the innermost with
    // mode 0700.
    const std::string folder = dir.path + "/config/harmolin";
    AuthStore store(folder);
    // An owner stands for a pair of application key and service address. The same pair has to be
    // given again to find the entry, and a change in either part finds nothing.
    const std::string owner = AuthStore::ownerOf("key", "https://api.example");
    EXPECT_FALSE(store.get("twitter", owner));
    ASSERT_TRUE(store.put("twitter", owner, {"tok", "sec", "player"}));
    EXPECT_EQ(modeOf(store.path()), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    auto got = store.get("twitter", owner);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->token, "tok");
    EXPECT_EQ(got->secret, "sec");
    // Another build's key or another service address does not see it.
    EXPECT_FALSE(store.get("twitter", AuthStore::ownerOf("other key", "https://api.example")));
    EXPECT_FALSE(store.get("twitter", AuthStore::ownerOf("key", "http://127.0.0.1:9")));
    // The file names neither the key nor the address it belongs to.
    std::string bytes = *readWholeFile(store.path());
    EXPECT_EQ(bytes.find("api.example"), std::string::npos);

    ASSERT_TRUE(store.put("facebook", "fbowner", {"fbtok", "", ""}));
    // Entries of different services live side by side in one file: adding or forgetting one leaves
    // the other alone.
    EXPECT_TRUE(store.get("twitter", owner));
    store.forget("twitter");
    EXPECT_FALSE(store.get("twitter", owner));
    EXPECT_TRUE(store.get("facebook", "fbowner"));
    // Removing an entry rewrites the file, and the rewritten file must be private as well.
    EXPECT_EQ(modeOf(store.path()), 0600u);
}

TEST(AuthStore, AFileOthersCouldReadIsReplacedByAPrivateOne) {
    TempDir dir;
    AuthStore store(dir.path);
    // Sets up a file that is already there with wider permissions, so that put has to end with
    // 0600 instead of keeping the mode it finds.
    ASSERT_TRUE(writeFileAtomically(store.path(), "{}"));
    ::chmod(store.path().c_str(), 0644);
    ASSERT_TRUE(store.put("twitter", "o", {"t", "s", ""}));
    EXPECT_EQ(modeOf(store.path()), 0600u);
    // A damaged file (found by the next run) is started afresh, not a crash.
    ASSERT_TRUE(writePrivateFileAtomically(store.path(), "{not json"));
    AuthStore next(dir.path);
    EXPECT_FALSE(next.get("twitter", "o"));
    EXPECT_TRUE(next.put("twitter", "o", {"t", "s", ""}));
    // A third store, built from the folder alone, shows that the entry was read back from the disk
    // and not from the memory of the second.
    EXPECT_TRUE(AuthStore(dir.path).get("twitter", "o"));
}

TEST(AuthStore, AnAuthorisationThatCannotBeWrittenIsKeptForTheRun) {
    TempDir dir;
    // A file where the folder should be: nothing can be written there.
    ASSERT_TRUE(writeFileAtomically(dir.path + "/blocked", "x"));
    AuthStore store(dir.path + "/blocked/harmolin");
    std::string why;
    // put reports the failure through its result and the reason, yet the entry stays in memory, so
    // get still finds it as long as this store lives.
    EXPECT_FALSE(store.put("twitter", "o", {"t", "s", ""}, &why));
    EXPECT_FALSE(why.empty());
    ASSERT_TRUE(store.get("twitter", "o"));
    EXPECT_EQ(store.get("twitter", "o")->token, "t");
    // Forgetting has to clear the copy in memory too, even though there is no file to change.
    store.forget("twitter");
    EXPECT_FALSE(store.get("twitter", "o"));
}

}  // namespace
}  // namespace hm::net
