/*
 * Keeps one JSON object in memory, with an entry per service, and writes the whole of it back
 * after each change. The public reads and changes take the mutex, then reach the object through
 * all(), which loads the file the first time. Texts pass through storable() on their way in, and
 * an entry is handed out only to the owner it was stored under.
 */
#include "platform/net/auth_store.h"

#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/atomic_file.h"
#include "core/log.h"
#include "platform/net/crypto.h"

namespace hm::net {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// A missing file and an unreadable one both give an empty object, so the next successful save
// replaces whatever was there.
json readAll(const std::string& path) {
    std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) return json::object();
    json j = json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        logLine("stored authorisations unreadable; they are started afresh");
        return json::object();
    }
    return j;
}

// A missing key or a value that is not text reads as "", so a hand-edited file cannot make get()
// throw.
std::string text(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}
}  // namespace

AuthStore::AuthStore(std::string folder) : folder_(std::move(folder)) {}
AuthStore::~AuthStore() = default;

std::string AuthStore::path() const { return folder_ + "/" + kFileName; }

std::string AuthStore::ownerOf(const std::string& credential, const std::string& serviceUrl) {
    // The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise
    // give the same fingerprint.
    return fingerprint(credential + "\n" + serviceUrl);
}

std::string AuthStore::storable(const std::string& text) {
    // JSON's own idea of well-formed: what its writer would otherwise refuse with an exception.
    const std::string quoted = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    // Parsing the quoted text back undoes the escapes, so quotes and line breaks survive and only
    // the malformed bytes have changed.
    return json::parse(quoted).get<std::string>();
}

json& AuthStore::all() const {
    if (!cache_) cache_ = std::make_unique<json>(readAll(path()));
    return *cache_;
}

bool AuthStore::save(std::string* why) {
    std::error_code ec;
    // The mode is set only on a folder made here; one that already exists keeps its own.
    if (!fs::is_directory(folder_, ec)) {
        fs::create_directories(folder_, ec);
        if (ec) {
            if (why) *why = "cannot make " + folder_ + ": " + ec.message();
            return false;
        }
        ::chmod(folder_.c_str(), 0700);
    }
    std::string text;
    try {
        text = all().dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    } catch (const std::exception& e) {
        if (why) *why = std::string("the authorisations cannot be written out: ") + e.what();
        return false;
    }
    return writePrivateFileAtomically(path(), text, why);
}

std::optional<StoredAuthorisation> AuthStore::get(const std::string& service, const std::string& owner) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const json& j = all();
    auto it = j.find(service);
    // An entry of another owner counts as absent but is left in place until a put() for the same
    // service overwrites it.
    if (it == j.end() || !it->is_object() || text(*it, "owner") != owner) return std::nullopt;
    StoredAuthorisation a{text(*it, "token"), text(*it, "secret"), text(*it, "account")};
    if (a.token.empty()) return std::nullopt;
    return a;
}

bool AuthStore::put(const std::string& service, const std::string& owner, const StoredAuthorisation& auth,
                    std::string* why) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        // The entry is replaced whole, so a service has one authorisation at a time, whichever
        // owner it belongs to. The cache changes before the file does: when save() fails, put()
        // returns false, yet get() already finds the new token.
        all()[storable(service)] = json{{"owner", storable(owner)},
                                        {"token", storable(auth.token)},
                                        {"secret", storable(auth.secret)},
                                        {"account", storable(auth.account)}};
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        return false;
    }
    return save(why);
}

void AuthStore::forget(const std::string& service) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing erased means nothing to write, so the file is left untouched.
    if (all().erase(service) == 0) return;
    std::string why;
    if (!save(&why)) logLine("could not forget an authorisation: " + why);
}

}  // namespace hm::net
