// Any bytes a service answers with are read without ending the app, and what the clients take
// from them is stored and read back: the Twitter token answers (form-encoded) and the Facebook
// token and Graph answers (JSON), each written to a real authorisation store in a folder of
// the fuzzer's own and read again by a second store, as the next run would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/answers.h"
#include "platform/net/auth_store.h"
#include "platform/net/oauth1.h"

namespace {

using namespace hm::net;

void check(bool ok) {
    if (!ok) std::abort();
}

// Well formed as JSON's writer sees it: it writes the text without complaint.
bool wellFormed(const std::string& s) {
    try {
        (void)nlohmann::json(s).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

const std::string& folder() {
    static const std::string dir = [] {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string t = (base / "harmolin-fuzz-net-XXXXXX").string();
        return std::string(mkdtemp(t.data()) ? t : "");
    }();
    return dir;
}

// The stored copy of a, as a store that reads the file finds it.
void expectStored(const AuthStore& store, const char* service, const StoredAuthorisation& a) {
    const auto got = store.get(service, "owner");
    if (a.token.empty()) {
        check(!got);
        return;
    }
    check(got.has_value());
    const std::pair<const std::string*, const std::string*> fields[] = {
        {&a.token, &got->token}, {&a.secret, &got->secret}, {&a.account, &got->account}};
    for (const auto& [sent, kept] : fields) {
        check(*kept == AuthStore::storable(*sent));
        check(wellFormed(*kept));
        check(!wellFormed(*sent) || *kept == *sent);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);

    // Twitter: a request token or an access token answer.
    const Params form = parseForm(body);
    const StoredAuthorisation twitter{paramValue(form, "oauth_token"), paramValue(form, "oauth_token_secret"),
                                      paramValue(form, "screen_name")};
    // Facebook: the token exchange and a Graph answer.
    const StoredAuthorisation facebook{jsonText(body, {"access_token"}), "", jsonText(body, {"id"})};
    (void)jsonNumber(body, {"error", "code"});
    (void)jsonText(body, {"data", "id"});
    (void)jsonText(body, {"media_id_string"});
    if (graphCarriedOut("POST", 200, body)) check(!jsonText(body, {"id"}).empty());
    (void)graphCarriedOut("GET", 200, body);

    std::string why;
    {
        AuthStore store(folder());
        check(store.put("twitter", "owner", twitter, &why));
        check(store.put("facebook", "owner", facebook, &why));
        expectStored(store, "twitter", twitter);
        expectStored(store, "facebook", facebook);
    }
    const AuthStore next(folder());
    expectStored(next, "twitter", twitter);
    expectStored(next, "facebook", facebook);
    return 0;
}
